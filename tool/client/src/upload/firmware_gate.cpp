/*
 * Judges a gateway's firmware by plain substring searches in its reported texts.
 */
#include "upload/firmware_gate.h"

namespace velmora::client {

// The order decides when a text holds several words: "Kestrel" with "Unicode" gives 512, not 1024.
int TagLimitOfVersion(std::string_view version) {
    if (version.find("Harrier") != std::string_view::npos) return 2048;
    if (version.find("Kestrel") != std::string_view::npos) return 512;
    if (version.find("Unicode") != std::string_view::npos) return 1024;
    return kDefaultTagLimit;
}

bool IsOwnFirmware(std::string_view name) {
    return name.find("Velmora") != std::string_view::npos || name.find("Merlin-MultiDev") != std::string_view::npos;
}

}  // namespace velmora::client
