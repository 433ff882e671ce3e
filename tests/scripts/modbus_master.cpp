/*
 * Polls conditions and reads or writes single registers for the tests through libmodbus. Connect
 * must succeed before ReadRegister or WriteRegister does anything; until then they report failure
 * without touching the network. Both take addresses counted from 1 and send them counted from 0,
 * so register 1 goes out as 0.
 */
#include "modbus_master.h"

#include <thread>

namespace velmora::testing {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a limit of
    // zero.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

CModbusMaster::CModbusMaster(int port, int unit) : m_context(modbus_new_tcp("127.0.0.1", port)) {
    if (m_context == nullptr) return;
    modbus_set_slave(m_context, unit);
    modbus_set_response_timeout(m_context, 2, 0);
}

CModbusMaster::~CModbusMaster() {
    if (m_context == nullptr) return;
    if (m_connected) modbus_close(m_context);
    modbus_free(m_context);
}

bool CModbusMaster::Connect(std::chrono::milliseconds limit) {
    if (m_context == nullptr) return false;
    m_connected = WaitUntil([this] { return modbus_connect(m_context) == 0; }, limit);
    return m_connected;
}

std::optional<uint16_t> CModbusMaster::ReadRegister(int modbusAddr) {
    uint16_t value = 0;
    if (!m_connected || modbus_read_registers(m_context, modbusAddr - 1, 1, &value) != 1) return std::nullopt;
    return value;
}

bool CModbusMaster::WriteRegister(int modbusAddr, uint16_t value) {
    return m_connected && modbus_write_register(m_context, modbusAddr - 1, value) == 1;
}

bool CModbusMaster::WaitForRegister(int modbusAddr, uint16_t value, std::chrono::milliseconds limit) {
    // A failed read is an empty optional, which equals no value, so polling goes on.
    return WaitUntil([&] { return ReadRegister(modbusAddr) == value; }, limit);
}

}  // namespace velmora::testing
