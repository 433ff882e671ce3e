/*
 * Builds the SOAP calls the gateway dialogs make, either to one fixed address or by the document's
 * mode, and keeps the profile and the document in step when the gateway address changes.
 */
#include "gateway/gateway_links.h"

#include "common/profile_store.h"

namespace velmora::tool {

client::SoapCall CGatewayLinks::GatewayCall() const { return CallTo(GatewayAddress()); }

client::SoapCall CGatewayLinks::CallTo(const std::string& address) const {
    return client::GatewayCall(address, nullptr, webPort);
}

client::SoapCall CGatewayLinks::ModeCall() const {
    client::SoapTarget target;
    target.localMode = doc.IsLocalMode();
    target.whichPort = doc.Model().Servers.WhichPort;
    target.gatewayAddress = GatewayAddress();
    target.gatewayPort = webPort;
    return client::ModeCall(target);
}

void CGatewayLinks::StoreGatewayAddress(const std::string& address) {
    // An unchanged address stops here, so the document is not marked modified for nothing.
    if (address == GatewayAddress()) return;
    WriteRegString(kToolCompany, kToolApplication, "Adapter", "IP", address);
    doc.Model().Settings.GatewayIP = address;
    doc.SetModified(true);
    // The callback may be unset, and calling an empty std::function throws.
    if (showMonitorMode) showMonitorMode();
}

}  // namespace velmora::tool
