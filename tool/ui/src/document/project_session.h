#pragma once
// The open project as the main frame and the application commands see it:
// its file, whether it changed, its tag count, the runtime choices and the
// Modbus server and web-port settings that the project file carries.
#include <array>
#include <filesystem>
#include <string>

namespace velmora::tool {

// One Modbus RTU server: the enabled flag and the list indexes of its line.
struct RtuServerValues {
    int enable = 0;
    int port = 0;      // 0 is COM1
    int baud = 5;      // index of 300 ... 115200; 5 is 9600
    int dataBits = 1;  // 0 seven, 1 eight
    int stopBits = 0;  // 0 one, 1 one and a half, 2 two
    int parity = 0;    // 0 none, 1 odd, 2 even
    bool operator==(const RtuServerValues&) const = default;
};

struct ServerValues {
    static constexpr int kRtuCount = 3;
    int tcpPort = 502;
    std::array<RtuServerValues, kRtuCount> rtu{{{0, 0}, {0, 1}, {0, 2}}};
    int whichPort = 2;  // web port of the local runtime: 1 gives 81, 2 gives 8080, else 80
};

// The web port a WhichPort value stands for.
int WebPortOf(int whichPort);

class CProjectSession {
public:
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }
    const std::filesystem::path& Path() const { return m_path; }
    // The file name, or "Untitled" for a project never saved.
    std::string Title() const;
    int TagCount() const { return m_tagCount; }
    const std::string& GatewayIP() const { return m_gatewayIP; }
    ServerValues& Servers() { return m_servers; }
    const ServerValues& Servers() const { return m_servers; }

protected:
    bool m_modified = false;
    std::filesystem::path m_path;
    int m_tagCount = 0;
    std::string m_gatewayIP = "192.168.1.88";
    ServerValues m_servers;
};

}  // namespace velmora::tool
