#pragma once
// The host actions the runtime may take (setting the clock, ...). One process-wide
// instance, the Linux one by default; tests install a recording fake.
#include <memory>

namespace velmora {

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class IHostAdmin {
public:
    virtual ~IHostAdmin() = default;
    // Sets the local wall clock; false when the host refused.
    virtual bool SetLocalTime(const LocalDateTime& when) = 0;
};

std::shared_ptr<IHostAdmin> HostAdmin();
// Replaces the process-wide instance (null restores the Linux one); answers the previous one.
std::shared_ptr<IHostAdmin> SetHostAdmin(std::shared_ptr<IHostAdmin> host);

}  // namespace velmora
