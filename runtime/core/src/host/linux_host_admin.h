#pragma once
// The Linux host actions over what they use of the system, so that tests can
// put a fake command runner and fake interface addresses in its place.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host_admin.h"
#include "host/host_command.h"

namespace velmora {

struct InterfaceAddress {
    std::string interfaceName;
    NetworkAddress address;  // no gateway
    int prefixLength = 0;
};

struct LinuxHostSystem {
    std::function<bool(const std::vector<std::string>& argv)> run = &RunHostCommand;
    // Every IPv4 address of every interface but the loopback, in the kernel's order.
    std::function<std::vector<InterfaceAddress>()> addresses;
    // The default gateway of an interface, empty when it has none.
    std::function<std::string(const std::string& interfaceName)> defaultGateway;
    std::string meminfoPath = "/proc/meminfo";
};

// The system's own getifaddrs and /proc/net/route readers.
LinuxHostSystem RealLinuxHostSystem();

std::shared_ptr<IHostAdmin> NewLinuxHostAdmin(LinuxHostSystem system);

}  // namespace velmora
