/*
 * Builds the request PDUs, function code first and then fields in high-byte-first order. The
 * factories write into a fixed array through Put8, which ignores bytes once the array is full.
 */
#include "framework/modbus_pdu.h"

#include <algorithm>

namespace velmora::drivers {

void CRequestPdu::Put8(uint8_t value) {
    if (m_length < m_data.size()) m_data[m_length++] = value;
}

void CRequestPdu::Put16(uint16_t value) {
    // High byte first: 0x1234 goes out as 12 34.
    Put8(static_cast<uint8_t>(value >> 8));
    Put8(static_cast<uint8_t>(value & 0xFF));
}

// Function code and two 16-bit fields: reads, and the single writes.
CRequestPdu CRequestPdu::Read(uint8_t functionCode, uint16_t start, uint16_t quantity) {
    CRequestPdu pdu;
    pdu.Put8(functionCode);
    pdu.Put16(start);
    pdu.Put16(quantity);
    return pdu;
}

CRequestPdu CRequestPdu::WriteCoil(uint16_t address, bool on) {
    // Modbus encodes a single coil as 0xFF00 for on and 0x0000 for off, so the value fits the same
    // two-field layout as a read.
    return Read(kWriteSingleCoil, address, on ? 0xFF00 : 0x0000);
}

CRequestPdu CRequestPdu::WriteRegister(uint16_t address, uint16_t value) {
    return Read(kWriteSingleRegister, address, value);
}

CRequestPdu CRequestPdu::WriteOneCoilMultiple(uint16_t address, bool on) {
    CRequestPdu pdu;
    pdu.Put8(kWriteMultipleCoils);
    pdu.Put16(address);
    pdu.Put16(1);
    // One data byte follows, with the coil in its lowest bit.
    pdu.Put8(1);
    pdu.Put8(on ? 1 : 0);
    return pdu;
}

CRequestPdu CRequestPdu::WriteRegisters(uint16_t address, std::span<const uint16_t> registers) {
    // Registers past the limit are left out, and quantity and byte count both come from the
    // reduced number so that they agree.
    const size_t count = std::min<size_t>(registers.size(), kMaxWriteRegisters);
    CRequestPdu pdu;
    pdu.Put8(kWriteMultipleRegisters);
    pdu.Put16(address);
    pdu.Put16(static_cast<uint16_t>(count));
    pdu.Put8(static_cast<uint8_t>(2 * count));
    for (size_t i = 0; i < count; ++i) pdu.Put16(registers[i]);
    return pdu;
}

CRequestPdu CRequestPdu::WriteRegisterBytes(uint16_t address, std::span<const uint8_t> bytes) {
    // The bytes are sent in the order given, without swapping. An odd last byte is dropped: 5
    // bytes make 2 registers.
    const size_t count = std::min<size_t>(bytes.size() / 2, kMaxWriteRegisters);
    CRequestPdu pdu;
    pdu.Put8(kWriteMultipleRegisters);
    pdu.Put16(address);
    pdu.Put16(static_cast<uint16_t>(count));
    pdu.Put8(static_cast<uint8_t>(2 * count));
    for (size_t i = 0; i < 2 * count; ++i) pdu.Put8(bytes[i]);
    return pdu;
}

}  // namespace velmora::drivers
