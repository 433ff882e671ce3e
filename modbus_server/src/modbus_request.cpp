/*
 * Turns a request PDU into a reply PDU and a notice for the host. Answer finds the device and runs
 * Build under the shared library lock; Build checks the request, then BuildRead or CollectWrite
 * fills the reply, or Exception refuses it. They leave the reply, range and notice in members,
 * from which Answer calls the host once the lock is released. A handler holds the state of one
 * request, so its reply must be used before the next Answer.
 */
#include "modbus_request.h"

#include <cstring>
#include <shared_mutex>

namespace slavekit {
namespace {

constexpr uint16_t kCoilOff = 0x0000;
constexpr uint16_t kCoilOn = 0xFF00;

uint16_t ReadBe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

void WriteBe16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value);
}

bool IsSupported(uint8_t function) {
    switch (function) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 16: case 22: return true;
    default: return false;
    }
}

// Area of the block that a function code reads or writes.
int AreaOf(uint8_t function) {
    // The default stands for 3, 6, 16 and 22, because Build has already refused unsupported codes.
    switch (function) {
    case 1: case 5: case 15: return SLAVEKIT_AREA_COILS;
    case 2: return SLAVEKIT_AREA_DISCRETE_INPUTS;
    case 4: return SLAVEKIT_AREA_INPUT_REGISTERS;
    default: return SLAVEKIT_AREA_HOLDING_REGISTERS;
    }
}

// Function 5 is left out: it writes one coil but carries a 16-bit value, not packed bits.
bool IsBitFunction(uint8_t function) { return function == 1 || function == 2 || function == 15; }
bool HasQuantity(uint8_t function) { return function <= 4 || function == 15 || function == 16; }
bool IsMultipleWrite(uint8_t function) { return function == 15 || function == 16; }

// The largest quantity a request of the function code may carry, so that
// request and reply stay within the protocol's PDU.
uint16_t MaxQuantity(uint8_t function) {
    // 2000 bits or 125 registers make 250 data bytes, 252 with function code and byte count. 1968
    // bits or 123 registers make 246, also 252 with the 6 bytes before them.
    switch (function) {
    case 1: case 2: return 2000;
    case 3: case 4: return 125;
    case 15: return 1968;
    case 16: return 123;
    default: return 1;
    }
}

// Bytes after the function code that the request needs before any written data.
size_t FixedDataBytes(uint8_t function) {
    // Mask write carries an address and two masks; multiple writes carry start, quantity and a
    // byte count; the others carry two 16-bit fields.
    if (function == 22) return 6;
    if (function == 15 || function == 16) return 5;
    return 4;
}

}  // namespace

bool CRequestHandler::Answer(uint8_t unitId, const uint8_t* pdu, size_t length) {
    {
        // Shared is enough, since the cells are only read here; it keeps the device and its blocks
        // in place until the values are copied.
        std::shared_lock lock(m_devices.Lock());
        CSlaveDevice* device = m_devices.FindByUnit(unitId);
        if (!device) return false;
        m_device = device;
        m_notice = Notice::kNone;
        Build(*device, pdu, length);
    }
    // From here on the device is only a handle: without the lock the host may remove it, so it
    // must not be dereferenced.
    void* handle = m_device;
    if (m_notice == Notice::kRead) {
        if (ModbusReadNotifyProc proc = m_callbacks.read.load(std::memory_order_acquire)) {
            proc(handle, m_area, m_start, m_count);
        }
    } else if (m_notice == Notice::kWrite) {
        if (ModbusWriteNotifyProc proc = m_callbacks.write.load(std::memory_order_acquire)) {
            proc(handle, m_area, m_start, m_values.data(), static_cast<int>(m_values.size()));
        }
    }
    return true;
}

void CRequestHandler::Build(CSlaveDevice& device, const uint8_t* pdu, size_t length) {
    // An empty PDU becomes function 0 and is refused as unsupported, so length - 1 below cannot
    // wrap.
    const uint8_t function = length > 0 ? pdu[0] : 0;
    if (!IsSupported(function)) return Exception(function, kIllegalFunction);
    // A request cut short is refused rather than read with bytes it never carried.
    if (length - 1 < FixedDataBytes(function)) return Exception(function, kIllegalDataValue);

    const uint16_t start = ReadBe16(pdu + 1);
    const uint16_t count = HasQuantity(function) ? ReadBe16(pdu + 3) : 1;
    // Bits are rounded up to whole bytes: 10 coils need (10 + 7) / 8 = 2.
    const size_t dataBytes = IsBitFunction(function) ? (count + 7u) / 8u : 2u * count;
    // A quantity of 0 reads or writes nothing: refused as an illegal value, so
    // that the host is never told of an empty read or write.
    if (count == 0 || count > MaxQuantity(function)) return Exception(function, kIllegalDataValue);
    if (function == 5 && ReadBe16(pdu + 3) != kCoilOff && ReadBe16(pdu + 3) != kCoilOn) {
        return Exception(function, kIllegalDataValue);
    }
    // The announced byte count must match the quantity and the bytes must be present. The
    // fixed-size check above ensures a length of at least 6, so the subtraction cannot wrap.
    if (IsMultipleWrite(function) && (pdu[5] != dataBytes || length - 6 < dataBytes)) {
        return Exception(function, kIllegalDataValue);
    }
    const CDataBlock& block = device.Block(AreaOf(function));
    // The range may end exactly at the block's end: with 100 cells, start 98 and count 2 pass,
    // count 3 is refused.
    if (static_cast<size_t>(start) + count > block.size()) {
        return Exception(function, kIllegalDataAddress);
    }

    m_area = AreaOf(function);
    m_start = start;
    m_count = count;
    if (function <= 4) return BuildRead(block, function, start, count);
    CollectWrite(device, pdu, function, start, count);
}

void CRequestHandler::BuildRead(const CDataBlock& block, uint8_t function, uint16_t start,
                                uint16_t count) {
    m_reply[0] = function;
    uint8_t* data = &m_reply[2];
    if (IsBitFunction(function)) {
        const size_t bytes = (count + 7u) / 8u;
        // The buffer still holds the previous reply and bits are only set below, so it must be
        // cleared first. Cell 10 of the request goes to byte 1, bit 2.
        std::memset(data, 0, bytes);
        for (size_t i = 0; i < count; ++i) {
            if (block[start + i].value != 0) data[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        }
        m_reply[1] = static_cast<uint8_t>(bytes);
    } else {
        for (size_t i = 0; i < count; ++i) WriteBe16(data + 2 * i, block[start + i].value);
        m_reply[1] = static_cast<uint8_t>(2 * count);
    }
    m_replyLength = 2 + m_reply[1];
    m_notice = Notice::kRead;
}

void CRequestHandler::CollectWrite(CSlaveDevice& device, const uint8_t* pdu, uint8_t function,
                                   uint16_t start, uint16_t count) {
    m_values.clear();
    const uint8_t* written = pdu + 6;
    switch (function) {
    case 5:
        m_values.push_back(ReadBe16(pdu + 3) == kCoilOn ? 1 : 0);
        break;
    case 6:
        m_values.push_back(ReadBe16(pdu + 3));
        break;
    case 15:
        for (size_t i = 0; i < count; ++i) m_values.push_back((written[i / 8] >> (i % 8)) & 1u);
        break;
    case 16:
        for (size_t i = 0; i < count; ++i) m_values.push_back(ReadBe16(written + 2 * i));
        break;
    case 22: {
        // Bits set in the AND mask keep the current value, the others come from the OR mask.
        // Current 0x00FF, AND 0x00F0 and OR 0x1234 give 0x00F0 | 0x1204 = 0x12F4. The result goes
        // to the host, not into the cell.
        const uint16_t current = device.Block(SLAVEKIT_AREA_HOLDING_REGISTERS)[start].value;
        const uint16_t andMask = ReadBe16(pdu + 3);
        const uint16_t orMask = ReadBe16(pdu + 5);
        m_values.push_back(static_cast<uint16_t>((current & andMask) | (orMask & ~andMask)));
        break;
    }
    }
    // Single writes and mask writes echo the request; multiple writes answer start and quantity.
    const size_t echoed = function == 22 ? 7 : 5;
    std::memcpy(m_reply.data(), pdu, echoed);
    m_replyLength = echoed;
    m_notice = Notice::kWrite;
}

void CRequestHandler::Exception(uint8_t function, uint8_t code) {
    // The high bit marks an exception: function 3 answers as 0x83. The notice stays kNone, so a
    // refused request never reaches the host's read or write callback.
    m_reply[0] = static_cast<uint8_t>(function | 0x80);
    m_reply[1] = code;
    m_replyLength = 2;
    m_notice = Notice::kNone;
}

}  // namespace slavekit
