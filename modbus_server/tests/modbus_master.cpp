/*
 * Opens a libmodbus context for TCP or a serial line, sets its unit and a one-second reply timeout
 * and connects at once. Failure shows only through Connected(), so callers check that before they
 * send a request.
 */
#include "modbus_master.h"

namespace slavekit_test {

ModbusMaster::ModbusMaster(modbus_t* ctx, int unitId) : m_ctx(ctx) {
    if (!m_ctx) return;
    modbus_set_slave(m_ctx, unitId);
    SetTimeout(1000);
    m_connected = modbus_connect(m_ctx) == 0;
}

ModbusMaster ModbusMaster::Tcp(uint16_t port, int unitId) {
    return ModbusMaster(modbus_new_tcp("127.0.0.1", port), unitId);
}

ModbusMaster ModbusMaster::Rtu(const std::string& path, int unitId) {
    return ModbusMaster(modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1), unitId);
}

ModbusMaster::~ModbusMaster() {
    if (!m_ctx) return;
    modbus_close(m_ctx);
    modbus_free(m_ctx);
}

void ModbusMaster::SetTimeout(int milliseconds) {
    // libmodbus takes seconds and microseconds apart: 1500 becomes 1 and 500000.
    modbus_set_response_timeout(m_ctx, milliseconds / 1000, (milliseconds % 1000) * 1000);
}

}  // namespace slavekit_test
