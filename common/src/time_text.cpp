#include "common/time_text.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velmora {
namespace {

std::tm LocalTime(SystemTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

std::string Format(SystemTime when, const char* format) {
    const std::tm t = LocalTime(when);
    char text[64];
    std::snprintf(text, sizeof text, format, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec);
    return text;
}

}  // namespace

std::string FormatLocalTimeIso(SystemTime when) { return Format(when, "%d-%02d-%02dT%02d:%02d:%02dZ"); }
std::string FormatRunLocalTime(SystemTime when) { return Format(when, "%d-%02d-%02dT%02d:%02d:%02d"); }
std::string FormatFileTime(SystemTime when) { return Format(when, "%d-%02d-%02d %02d:%02d:%02d"); }

void SetUpLocalTimeZone() {
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

}  // namespace velmora
