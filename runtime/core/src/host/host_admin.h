#pragma once
// The host actions the runtime may take: the clock, a reboot, the network
// adapters and the memory status. One process-wide instance: the Linux one, or
// the recording one when the runtime profile names a record file ([Host] Recorder).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// IPv4 settings of one adapter as dotted texts.
struct NetworkAddress {
    std::string ip;
    std::string mask;
    std::string gateway;
};

struct MemoryStatus {
    uint32_t loadPercent = 0;
    uint64_t totalBytes = 0;
    uint64_t usedBytes = 0;  // total less available
};

class IHostAdmin {
public:
    virtual ~IHostAdmin() = default;
    // Sets the local wall clock; false when the host refused.
    virtual bool SetLocalTime(const LocalDateTime& when) = 0;
    // Restarts the computer; false when the command could not be run.
    virtual bool Reboot() = 0;
    // Gives the first adapter a static address; false for values that are not a
    // unicast host address, a contiguous mask and a gateway inside the subnet or
    // none (nothing is run then), or when the host refused.
    virtual bool SetIPAddress(const NetworkAddress& address) = 0;
    // The configured interface first (empty texts when it has no IPv4 address),
    // then the other adapters with an IPv4 address.
    virtual std::vector<NetworkAddress> ListAdapters() = 0;
    // None when the host cannot tell.
    virtual std::optional<MemoryStatus> GetMemoryStatus() = 0;
};

// Runtime profile section and values of the host actions.
inline constexpr const char* kHostSection = "Host";
inline constexpr const char* kHostRecorderSetting = "Recorder";

std::shared_ptr<IHostAdmin> HostAdmin();
// Replaces the process-wide instance (null: chosen again from the profile on
// the next use); answers the previous one.
std::shared_ptr<IHostAdmin> SetHostAdmin(std::shared_ptr<IHostAdmin> host);

std::shared_ptr<IHostAdmin> NewLinuxHostAdmin();

}  // namespace velmora
