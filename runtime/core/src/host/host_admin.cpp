#include "host/host_admin.h"

#include <ctime>
#include <mutex>

namespace velmora {
namespace {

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
};

std::mutex g_hostMutex;
std::shared_ptr<IHostAdmin> g_host;

}  // namespace

std::shared_ptr<IHostAdmin> HostAdmin() {
    std::lock_guard guard(g_hostMutex);
    if (!g_host) g_host = std::make_shared<CLinuxHostAdmin>();
    return g_host;
}

std::shared_ptr<IHostAdmin> SetHostAdmin(std::shared_ptr<IHostAdmin> host) {
    std::lock_guard guard(g_hostMutex);
    auto previous = std::move(g_host);
    g_host = std::move(host);
    return previous;
}

}  // namespace velmora
