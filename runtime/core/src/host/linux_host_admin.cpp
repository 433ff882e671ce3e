// The host actions on Linux: clock_settime, the reboot command of the profile,
// "ip" for address changes, getifaddrs and /proc/net/route for the adapters,
// sysinfo for the memory.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "common/profile_store.h"
#include "host/host_admin.h"
#include "host/host_command.h"
#include "common/ipv4_text.h"

namespace velmora {
namespace {

constexpr const char* kDefaultRebootCommand = "/sbin/shutdown -r now";
constexpr const char* kDefaultInterface = "eth0";
constexpr int kMaxRouteLines = 4096;

struct NamedAdapter {
    std::string name;
    NetworkAddress address;
};

std::string Interface() { return ReadRunTimeString(kHostSection, "NetworkInterface", kDefaultInterface); }

// A name "ip" takes as a device and never as an option.
bool IsInterfaceName(const std::string& name) {
    return !name.empty() && name.size() < IFNAMSIZ && name[0] != '-' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
           });
}

std::string DottedText(in_addr_t networkOrder) {
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

std::string AddressText(const sockaddr* address) {
    if (!address || address->sa_family != AF_INET) return {};
    return DottedText(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// The default gateway of the interface from the kernel's route table.
std::string DefaultGateway(const std::string& name) {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the header
    for (int count = 0; count < kMaxRouteLines && std::getline(routes, line); ++count) {
        char iface[IFNAMSIZ + 1] = {};
        unsigned long destination = 0;
        unsigned long gateway = 0;
        unsigned flags = 0;
        if (std::sscanf(line.c_str(), "%16s %lx %lx %x", iface, &destination, &gateway, &flags) != 4) continue;
        constexpr unsigned kGatewayFlag = 0x2;
        if (name == iface && destination == 0 && (flags & kGatewayFlag) != 0) {
            return DottedText(static_cast<in_addr_t>(gateway));  // the table holds network order
        }
    }
    return {};
}

// The first IPv4 address of every interface but the loopback, the configured one first.
std::vector<NamedAdapter> NamedAdapters() {
    std::vector<NamedAdapter> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return list;
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const std::string name = entry->ifa_name;
        if (std::any_of(list.begin(), list.end(), [&](const NamedAdapter& a) { return a.name == name; })) continue;
        list.push_back({name, {AddressText(entry->ifa_addr), AddressText(entry->ifa_netmask), DefaultGateway(name)}});
    }
    ::freeifaddrs(all);
    const std::string configured = Interface();
    std::stable_partition(list.begin(), list.end(), [&](const NamedAdapter& a) { return a.name == configured; });
    return list;
}

class CLinuxHostAdmin : public IHostAdmin {
public:
    bool SetLocalTime(const LocalDateTime& when) override {
        std::tm parts{};
        parts.tm_year = when.year - 1900;
        parts.tm_mon = when.month - 1;
        parts.tm_mday = when.day;
        parts.tm_hour = when.hour;
        parts.tm_min = when.minute;
        parts.tm_sec = when.second;
        parts.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&parts);
        if (seconds == static_cast<std::time_t>(-1)) return false;
        const timespec value{seconds, 0};
        return ::clock_settime(CLOCK_REALTIME, &value) == 0;
    }

    bool Reboot() override {
        return RunHostCommand(SplitCommandLine(ReadRunTimeString(kHostSection, "RebootCommand", kDefaultRebootCommand)));
    }

    bool SetIPAddress(const NetworkAddress& address) override {
        const auto prefix = MaskPrefixLength(address.mask);
        if (!IsDottedIPv4(address.ip) || !prefix || !IsDottedIPv4(address.gateway)) return false;
        const std::string device = Interface();
        if (!IsInterfaceName(device)) return false;
        const std::string cidr = address.ip + "/" + std::to_string(*prefix);
        return RunHostCommand({"ip", "-4", "address", "flush", "dev", device}) &&
               RunHostCommand({"ip", "-4", "address", "add", cidr, "dev", device}) &&
               RunHostCommand({"ip", "-4", "route", "replace", "default", "via", address.gateway, "dev", device});
    }

    std::vector<NetworkAddress> ListAdapters() override {
        std::vector<NetworkAddress> list;
        for (const NamedAdapter& adapter : NamedAdapters()) list.push_back(adapter.address);
        return list;
    }

    std::optional<MemoryStatus> GetMemoryStatus() override {
        struct sysinfo info {};
        if (::sysinfo(&info) != 0) return std::nullopt;
        const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
        const uint64_t total = static_cast<uint64_t>(info.totalram) * unit;
        const uint64_t available =
            std::min<uint64_t>(total, (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit);
        MemoryStatus status;
        status.totalBytes = total;
        status.usedBytes = total - available;
        status.loadPercent = total == 0 ? 0 : static_cast<uint32_t>(status.usedBytes * 100 / total);
        return status;
    }
};

}  // namespace

std::shared_ptr<IHostAdmin> NewLinuxHostAdmin() { return std::make_shared<CLinuxHostAdmin>(); }

}  // namespace velmora
