#pragma once
// A host that records its actions instead of taking them: for tests and dry
// runs. Each action is kept in memory and, when a file is named, appended to it
// as one line. It reports one adapter (192.168.1.88/255.255.255.0, gateway
// 192.168.1.1, until an address change replaces it) and 8 GiB of memory of
// which 5 GiB are used.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_admin.h"

namespace velmora {

class CRecordingHostAdmin : public IHostAdmin {
public:
    static constexpr uint64_t kTotalBytes = 8ull << 30;
    static constexpr uint64_t kUsedBytes = 5ull << 30;

    explicit CRecordingHostAdmin(std::filesystem::path recordFile = {});

    // "SetLocalTime 2024-02-29 13:04:05"
    bool SetLocalTime(const LocalDateTime& when) override;
    // "Reboot"
    bool Reboot() override;
    // "SetIPAddress <ip> <mask> <gateway>" (no gateway when it is empty) in
    // plain decimal, only for values the Linux host would take.
    bool SetIPAddress(const NetworkAddress& address) override;
    std::vector<NetworkAddress> ListAdapters() override;
    std::optional<MemoryStatus> GetMemoryStatus() override;

    std::vector<std::string> Actions() const;

private:
    void Record(const std::string& line);

    const std::filesystem::path m_recordFile;
    mutable std::mutex m_lock;
    std::vector<std::string> m_actions;
    NetworkAddress m_adapter{"192.168.1.88", "255.255.255.0", "192.168.1.1"};
};

}  // namespace velmora
