// Network and serial settings. The PC's serial mode is fixed at 2 and setting
// it does nothing; network settings are stored as pending and applied by the
// shell through the host.
#include <sstream>

#include "admin/admin_bodies.h"
#include "admin/admin_texts.h"
#include "common/ascii_case.h"
#include "host/host_admin.h"
#include "common/ipv4_text.h"
#include "host/pending_network.h"
#include "manager/run_time_shell.h"

namespace velmora::www {
namespace {

constexpr int kSerialMode = 2;
const char* const kSerialPorts[] = {"COM1", "COM2"};
const char* const kAdapterNames[] = {"Network1", "Network2"};

std::string DocumentText(pugi::xml_node document) {
    std::ostringstream out;
    document.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void AddSerialEntries(pugi::xml_node parent, const char* entryName) {
    for (const char* port : kSerialPorts) {
        pugi::xml_node entry = parent.append_child(entryName);
        AddAttribute(entry, "Name", port);
        AddAttribute(entry, "Mode", std::to_string(kSerialMode));
    }
}

void AddNetworkEntries(pugi::xml_node parent, const char* entryName) {
    const std::vector<NetworkAddress> adapters = HostAdmin()->ListAdapters();
    for (std::size_t i = 0; i < std::size(kAdapterNames); ++i) {
        const NetworkAddress address = i < adapters.size() ? adapters[i] : NetworkAddress{};
        pugi::xml_node entry = parent.append_child(entryName);
        AddAttribute(entry, "Name", kAdapterNames[i]);
        AddAttribute(entry, "IP", address.ip);
        AddAttribute(entry, "Mask", address.mask);
        AddAttribute(entry, "Gateway", address.gateway);
    }
}

// Stores the entries named Network1 and Network2 (any case) as the pending
// settings; Network1's address also becomes the project's GatewayIP.
void StoreNetworkEntries(pugi::xml_node parent, const char* entryName) {
    for (pugi::xml_node entry : parent.children(entryName)) {
        const std::string name = TextAttribute(entry, "Name");
        for (int adapter = 1; adapter <= 2; ++adapter) {
            if (!EqualsIgnoreCase(name, kAdapterNames[adapter - 1])) continue;
            const NetworkAddress address{TextAttribute(entry, "IP"), TextAttribute(entry, "Mask"),
                                         TextAttribute(entry, "Gateway")};
            SetPendingNetwork(adapter, address);
            // Only an address the host would take goes into the project.
            if (adapter == 1 && IsDottedIPv4(address.ip)) RewriteGatewayIp(address.ip);
        }
    }
}

void PostWebCommand(CRunTimeManager& manager, int action) {
    if (manager.Shell()) manager.Shell()->PostWebCommand(action);
}

void PostApplyNetwork(CRunTimeManager& manager) {
    if (manager.Shell()) manager.Shell()->PostApplyNetwork();
}

}  // namespace

std::string GetParameter(CRunTimeManager&, const CSoapRequest& request) {
    const pugi::xml_node parameter = request.TopLevel("Parameter");
    if (const pugi::xml_node serial = parameter.child("SerialPort")) {
        AddSerialEntries(serial, "Port");
    } else if (const pugi::xml_node network = parameter.child("NetWork")) {
        AddNetworkEntries(network, "Port");
    }
    return DocumentText(request.Document());
}

std::string SetParameter(CRunTimeManager& manager, const CSoapRequest& request) {
    const pugi::xml_node parameter = request.TopLevel("Parameter");
    if (parameter.child("SerialPort")) {
        PostWebCommand(manager, 0);  // a new serial mode takes a restart
    } else if (const pugi::xml_node network = parameter.child("NetWork")) {
        StoreNetworkEntries(network, "Port");
        PostApplyNetwork(manager);
    }
    return EmptyAdminReply("GetSetParameterResponse");
}

std::string GetSerialPortParameter(CRunTimeManager&, const CSoapRequest&) {
    CAdminReply reply("GetSerialPortParameterResponse");
    AddSerialEntries(reply.Response().append_child("GetSerialPortParameterResult"), "Items");
    return reply.Text();
}

std::string SetSerialPortParameter(CRunTimeManager&, const CSoapRequest&) {
    // The serial mode cannot be set on a PC; the method table ends the runtime after the reply.
    return EmptyAdminReply("SetSerialPortParameterResponse");
}

std::string GetNetWorkParameter(CRunTimeManager&, const CSoapRequest&) {
    CAdminReply reply("GetNetWorkParameterResponse");
    AddNetworkEntries(reply.Response().append_child("GetNetWorkParameterResult"), "Items");
    return reply.Text();
}

std::string SetNetWorkParameter(CRunTimeManager& manager, const CSoapRequest& request) {
    if (const pugi::xml_node network = request.Operation("SetNetWorkParameter").child("NetWork")) {
        StoreNetworkEntries(network, "Items");
        PostApplyNetwork(manager);
    }
    return EmptyAdminReply("SetNetWorkParameterResponse");
}

}  // namespace velmora::www
