#pragma once
// Sets TZ and the C library's time zone for a test's scope; the earlier ones
// come back at its end.
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora::testing {

class CTimeZoneOverride {
public:
    explicit CTimeZoneOverride(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_saved = old;
        Set(zone);
    }
    ~CTimeZoneOverride() {
        if (m_saved) {
            setenv("TZ", m_saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    CTimeZoneOverride(const CTimeZoneOverride&) = delete;
    CTimeZoneOverride& operator=(const CTimeZoneOverride&) = delete;

    void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> m_saved;
};

}  // namespace velmora::testing
