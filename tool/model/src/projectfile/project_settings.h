#pragma once
// The root settings of a project file: the runtime choices the document keeps
// and the Modbus server and web-port settings of the application.
#include <array>
#include <string>

namespace velmora::tool {

inline constexpr const char* kDefaultGatewayIP = "192.168.1.88";

struct CProjectSettings {
    int Version = 0;  // the file's version after reading; 0 for a new project
    std::string GatewayIP = kDefaultGatewayIP;
    int ShowASCII = 0;
    int UpdateInterval = 0;
    int SaveHistory = 0;
    int ResetValue = 0;
    int LittleEndian = 0;
    int Float2Long = 0;
};

// One Modbus RTU server: enabled flag and the list indexes of its line.
struct CRtuServerSettings {
    int EnablePort = 0;
    int ComPort = 0;   // 0 is COM1
    int BaudRate = 5;  // index in 300 ... 115200; 5 is 9600
    int DataBits = 1;  // 0 seven, 1 eight
    int StopBits = 0;
    int Paritybits = 0;
};

struct CServerSettings {
    static constexpr int kRtuServerCount = 3;
    int Port = 502;
    std::array<CRtuServerSettings, kRtuServerCount> Rtu{};
    int WhichPort = 2;  // web port of the local runtime (common/web_port.h)
};

// The gateway address of a new project: the profile value Adapter/IP.
std::string ProfileGatewayIP();

}  // namespace velmora::tool
