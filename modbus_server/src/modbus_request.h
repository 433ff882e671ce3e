#pragma once
// Request handling shared by the TCP and RTU servers: takes a request PDU
// (function code and data) for a unit, builds the reply PDU from the cells and
// notifies the host of the read or write. The cells are never written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device_list.h"
#include "host_callbacks.h"

namespace slavekit {

enum ModbusException : uint8_t {
    kIllegalFunction = 1,
    kIllegalDataAddress = 2,
    kIllegalDataValue = 3,
};

// Largest PDU the protocol allows.
constexpr size_t kMaxReplyPdu = 253;

class CRequestHandler {
public:
    CRequestHandler(CSlaveDeviceList& devices, const CHostCallbacks& callbacks)
        : m_devices(devices), m_callbacks(callbacks) {}

    // Answers one request; false when no device has the unit (no reply). The
    // reply PDU is left in Reply()/ReplyLength().
    bool Answer(uint8_t unitId, const uint8_t* pdu, size_t length);

    const uint8_t* Reply() const { return m_reply.data(); }
    size_t ReplyLength() const { return m_replyLength; }

private:
    enum class Notice { kNone, kRead, kWrite };

    // Runs under the library lock.
    void Build(CSlaveDevice& device, const uint8_t* pdu, size_t length);
    void BuildRead(const CDataBlock& block, uint8_t function, uint16_t start, uint16_t count);
    void CollectWrite(CSlaveDevice& device, const uint8_t* pdu, uint8_t function,
                      uint16_t start, uint16_t count);
    void Exception(uint8_t function, uint8_t code);

    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    std::array<uint8_t, kMaxReplyPdu> m_reply{};
    size_t m_replyLength = 0;
    Notice m_notice = Notice::kNone;
    CSlaveDevice* m_device = nullptr;
    int m_area = 0;
    int m_start = 0;
    int m_count = 0;
    std::vector<uint16_t> m_values;
};

}  // namespace slavekit
