#include "common/web_port.h"

#include "common/profile_store.h"

namespace velmora {

int WebPortOfChoice(int whichPort) {
    switch (whichPort) {
    case 1: return 81;
    case 2: return 8080;
    default: return 80;
    }
}

int ServedWebPort(int whichPort) {
    const uint32_t configured = ReadRunTimeDword("WebServer", "Port", 0);
    return configured > 0 && configured <= 65535 ? static_cast<int>(configured) : WebPortOfChoice(whichPort);
}

}  // namespace velmora
