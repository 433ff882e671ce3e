// The host actions on Linux: clock_settime, the reboot command of the profile,
// "ip" for address changes, getifaddrs and /proc/net/route for the adapters,
// /proc/meminfo for the memory.
#include "host/linux_host_admin.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "common/ipv4_text.h"
#include "common/profile_store.h"
#include "host/host_network_address.h"
#include "host/meminfo_status.h"

namespace velmora {
namespace {

// Split at blanks and run without a shell, so shell syntax has no effect in this setting.
constexpr const char* kDefaultRebootCommand = "/sbin/shutdown -r now";
constexpr const char* kDefaultInterface = "eth0";
constexpr int kMaxRouteLines = 4096;
constexpr std::size_t kMaxMeminfoBytes = 64 * 1024;

std::string Interface() { return ReadRunTimeString(kHostSection, "NetworkInterface", kDefaultInterface); }

// A name "ip" takes as a device and never as an option.
bool IsInterfaceName(const std::string& name) {
    // The name must leave room for the terminating null within IFNAMSIZ.
    return !name.empty() && name.size() < IFNAMSIZ && name[0] != '-' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
           });
}

// The interface an address belongs to: its name without an alias label ("eth0:1").
std::string DeviceOf(const InterfaceAddress& entry) {
    // Without a colon, find gives npos and substr keeps the whole name.
    return entry.interfaceName.substr(0, entry.interfaceName.find(':'));
}

std::string DottedText(in_addr_t networkOrder) {
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

std::string AddressText(const sockaddr* address) {
    // An entry may come without a netmask, so null is allowed and gives an empty text.
    if (!address || address->sa_family != AF_INET) return {};
    return DottedText(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

std::vector<InterfaceAddress> SystemAddresses() {
    std::vector<InterfaceAddress> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return list;
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        // getifaddrs gives one entry per address, so an interface can appear several times, and
        // one without an address can have a null ifa_addr.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const std::string mask = AddressText(entry->ifa_netmask);
        // When the mask yields no prefix length, the address is taken as a single host, /32.
        const int prefix = MaskPrefixLength(mask).value_or(32);
        list.push_back({entry->ifa_name, {AddressText(entry->ifa_addr), mask, ""}, prefix});
    }
    ::freeifaddrs(all);
    return list;
}

// The default gateway of the interface from the kernel's route table.
std::string SystemDefaultGateway(const std::string& name) {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the header
    for (int count = 0; count < kMaxRouteLines && std::getline(routes, line); ++count) {
        char iface[IFNAMSIZ + 1] = {};
        unsigned long destination = 0;
        unsigned long gateway = 0;
        unsigned flags = 0;
        // Reads the first four columns: name, destination, gateway and flags, the last three in
        // hexadecimal. The width 16 fits the buffer with its terminating null; lines of another
        // form are skipped.
        if (std::sscanf(line.c_str(), "%16s %lx %lx %x", iface, &destination, &gateway, &flags) != 4) continue;
        constexpr unsigned kGatewayFlag = 0x2;
        // Destination 0 marks the default route. The first match in table order wins; metrics are
        // not compared.
        if (name == iface && destination == 0 && (flags & kGatewayFlag) != 0) {
            return DottedText(static_cast<in_addr_t>(gateway));  // the table holds network order
        }
    }
    return {};
}

// Runs commands and reads addresses, routes and memory through m_system, while the clock and the
// profile are used directly. It keeps no state between calls, so there is no lock; two address
// changes at once are not serialised here.
class CLinuxHostAdmin : public IHostAdmin {
public:
    explicit CLinuxHostAdmin(LinuxHostSystem system) : m_system(std::move(system)) {}

    bool SetLocalTime(const LocalDateTime& when) override {
        std::tm parts{};
        // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
        parts.tm_year = when.year - 1900;
        parts.tm_mon = when.month - 1;
        parts.tm_mday = when.day;
        parts.tm_hour = when.hour;
        parts.tm_min = when.minute;
        parts.tm_sec = when.second;
        // Lets mktime work out from the time zone rules whether daylight saving applies.
        parts.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&parts);
        if (seconds == static_cast<std::time_t>(-1)) return false;
        const timespec value{seconds, 0};
        // Setting the clock needs a privilege; without it the call fails and the answer is false.
        return ::clock_settime(CLOCK_REALTIME, &value) == 0;
    }

    bool Reboot() override {
        // A setting of blanks alone gives an empty argument list, which RunHostCommand refuses.
        return m_system.run(
            SplitCommandLine(ReadRunTimeString(kHostSection, "RebootCommand", kDefaultRebootCommand)));
    }

    // The new address is added before the old ones go, so a refused address
    // leaves the interface as it was.
    bool SetIPAddress(const NetworkAddress& address) override {
        const std::optional<HostNetworkSettings> settings = CheckHostNetworkAddress(address);
        const std::string device = Interface();
        // Both checks come before the first command, so refused values change nothing.
        if (!settings || !IsInterfaceName(device)) return false;
        const NetworkAddress& wanted = settings->address;
        const std::string cidr = wanted.ip + "/" + std::to_string(settings->prefixLength);
        // Read before the change, so the list shows what the interface had until now.
        std::vector<InterfaceAddress> old = m_system.addresses();
        // "replace" also succeeds when the address is already there, where "add" would fail, so
        // the same settings can be applied again.
        if (!m_system.run({"ip", "-4", "address", "replace", cidr, "dev", device})) return false;
        bool done = true;
        for (const InterfaceAddress& entry : old) {
            if (DeviceOf(entry) != device) continue;
            const std::string oldCidr = entry.address.ip + "/" + std::to_string(entry.prefixLength);
            if (oldCidr != cidr) done = m_system.run({"ip", "-4", "address", "del", oldCidr, "dev", device}) && done;
        }
        // Without a gateway no route command is run.
        if (!wanted.gateway.empty()) {
            done = m_system.run({"ip", "-4", "route", "replace", "default", "via", wanted.gateway, "dev", device}) &&
                   done;
        }
        return done;
    }

    // The configured interface first (empty texts when it has no address),
    // then the first address of every other interface.
    std::vector<NetworkAddress> ListAdapters() override {
        const std::string configured = Interface();
        // The empty first entry holds the configured interface's place, wherever the kernel lists
        // it.
        std::vector<NetworkAddress> list(1);
        // The configured name counts as listed from the start, so its second address matches
        // neither branch below and adds no entry.
        std::vector<std::string> listed = {configured};
        for (const InterfaceAddress& entry : m_system.addresses()) {
            const std::string device = DeviceOf(entry);
            if (device == configured && list.front().ip.empty()) {
                list.front() = {entry.address.ip, entry.address.mask, m_system.defaultGateway(device)};
            } else if (std::find(listed.begin(), listed.end(), device) == listed.end()) {
                listed.push_back(device);
                list.push_back({entry.address.ip, entry.address.mask, m_system.defaultGateway(device)});
            }
        }
        return list;
    }

    std::optional<MemoryStatus> GetMemoryStatus() override {
        std::ifstream in(m_system.meminfoPath, std::ios::binary);
        // Files under /proc report size 0, so a fixed buffer is filled and cut to what was read.
        // If the file cannot be opened, the text is empty and the result is none.
        std::string text(kMaxMeminfoBytes, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        return MemoryStatusFromMeminfo(text);
    }

private:
    const LinuxHostSystem m_system;
};

}  // namespace

LinuxHostSystem RealLinuxHostSystem() {
    // The command runner and the meminfo path keep their defaults from the struct.
    LinuxHostSystem system;
    system.addresses = &SystemAddresses;
    system.defaultGateway = &SystemDefaultGateway;
    return system;
}

// A caller must fill in addresses and defaultGateway, which have no default; calling an empty
// std::function throws.
std::shared_ptr<IHostAdmin> NewLinuxHostAdmin(LinuxHostSystem system) {
    return std::make_shared<CLinuxHostAdmin>(std::move(system));
}

std::shared_ptr<IHostAdmin> NewLinuxHostAdmin() { return NewLinuxHostAdmin(RealLinuxHostSystem()); }

}  // namespace velmora
