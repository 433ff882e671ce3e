/*
 * Builds the RTU servers over one shared device list, and at the end stops all servers before
 * clearing the devices their threads use.
 */
#include "slave_app.h"

namespace slavekit {

CModbusSlaveApp::CModbusSlaveApp() {
    for (auto& server : rtuServers) server = std::make_unique<CRtuSlaveServer>(devices, callbacks);
}

CModbusSlaveApp::~CModbusSlaveApp() {
    for (auto it = rtuServers.rbegin(); it != rtuServers.rend(); ++it) (*it)->Stop();
    tcpServer.Stop();
    std::lock_guard lock(devices.Lock());
    devices.Clear();
}

CModbusSlaveApp& App() {
    static CModbusSlaveApp app;
    return app;
}

}  // namespace slavekit
