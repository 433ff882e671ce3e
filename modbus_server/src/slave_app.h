#pragma once
// The library state: devices, callbacks and servers, built on first use and
// torn down when the library is unloaded.
#include <array>
#include <memory>

#include "device_list.h"
#include "host_callbacks.h"
#include "rtu_server.h"
#include "tcp_server.h"

namespace slavekit {

constexpr int kRtuServerCount = 4;

class CModbusSlaveApp {
public:
    CModbusSlaveApp();
    // RTU servers 4 to 1, then the TCP server, then the devices.
    ~CModbusSlaveApp();

    CSlaveDeviceList devices;
    CHostCallbacks callbacks;
    CTcpSlaveServer tcpServer{devices, callbacks};
    std::array<std::unique_ptr<CRtuSlaveServer>, kRtuServerCount> rtuServers;
};

CModbusSlaveApp& App();

}  // namespace slavekit
