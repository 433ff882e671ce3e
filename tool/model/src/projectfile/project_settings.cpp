/*
 * Reads the gateway address from the stored profile, with kDefaultGatewayIP as the fallback.
 */
#include "projectfile/project_settings.h"

#include "common/profile_store.h"

namespace velmora::tool {

std::string ProfileGatewayIP() {
    return ReadRegString(kToolCompany, kToolApplication, "Adapter", "IP", kDefaultGatewayIP);
}

}  // namespace velmora::tool
