#pragma once
// A Modbus request PDU (function code and fields, high byte first) and the
// builders of the requests the poll devices send.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::drivers {

inline constexpr size_t kMaxPduSize = 253;
inline constexpr uint16_t kMaxWriteRegisters = 123;

enum FunctionCode : uint8_t {
    kReadCoils = 1,
    kReadDiscreteInputs = 2,
    kReadHoldingRegisters = 3,
    kReadInputRegisters = 4,
    kWriteSingleCoil = 5,
    kWriteSingleRegister = 6,
    kWriteMultipleCoils = 15,
    kWriteMultipleRegisters = 16,
};

class CRequestPdu {
public:
    std::span<const uint8_t> Bytes() const { return {m_data.data(), m_length}; }
    uint8_t FunctionCode() const { return m_length ? m_data[0] : 0; }

    static CRequestPdu Read(uint8_t functionCode, uint16_t start, uint16_t quantity);
    static CRequestPdu WriteCoil(uint16_t address, bool on);
    static CRequestPdu WriteRegister(uint16_t address, uint16_t value);
    // Function code 15 with quantity 1.
    static CRequestPdu WriteOneCoilMultiple(uint16_t address, bool on);
    // Function code 16; at most kMaxWriteRegisters registers.
    static CRequestPdu WriteRegisters(uint16_t address, std::span<const uint16_t> registers);
    // Function code 16 with raw bytes (an even count, at most 2 * kMaxWriteRegisters).
    static CRequestPdu WriteRegisterBytes(uint16_t address, std::span<const uint8_t> bytes);

private:
    void Put8(uint8_t value);
    void Put16(uint16_t value);

    std::array<uint8_t, kMaxPduSize> m_data{};
    size_t m_length = 0;
};

}  // namespace velmora::drivers
