#include "projectfile/project_settings.h"

#include "common/profile_store.h"

namespace velmora::tool {

int ChoiceWebPort(int whichPort) {
    switch (whichPort) {
    case 1: return 81;
    case 2: return 8080;
    default: return 80;
    }
}

std::string ProfileGatewayIP() {
    return ReadRegString(kToolCompany, kToolApplication, "Adapter", "IP", kDefaultGatewayIP);
}

}  // namespace velmora::tool
