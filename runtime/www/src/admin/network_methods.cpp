// Network and serial settings. The PC's serial mode is fixed at 2 and setting
// it does nothing; network settings are stored as pending and applied by the
// shell through the host.
#include <sstream>

#include "admin/admin_bodies.h"
#include "admin/admin_texts.h"
#include "common/ascii_case.h"
#include "common/run_log.h"
#include "host/host_admin.h"
#include "host/host_network_address.h"
#include "host/pending_network.h"
#include "manager/run_time_shell.h"

namespace velmora::www {
namespace {

constexpr int kSerialMode = 2;
const char* const kSerialPorts[] = {"COM1", "COM2"};
const char* const kAdapterNames[] = {"Network1", "Network2"};
// Two adapters take a few entries; a request with more is refused whole.
constexpr std::size_t kMostNetworkEntries = 16;

std::string DocumentText(pugi::xml_node document) {
    std::ostringstream out;
    document.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

// The request as it was written: declaration, blanks, comments and processing
// instructions kept, so that it comes back unchanged apart from what is added.
// False for a text that is not XML or holds a document type declaration.
bool LoadAsWritten(const std::string& text, pugi::xml_document& document) {
    constexpr unsigned kKeepAll = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_declaration |
                                  pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
    if (text.empty() || CheckSoapText(text) != SoapReadError::kNone ||
        !document.load_buffer(text.data(), text.size(), kKeepAll, pugi::encoding_utf8)) {
        return false;
    }
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype) return false;
    }
    return true;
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

// Stores the entries named Network1 and Network2 (any case; the last of a name
// counts) as the pending settings, in plain decimal; Network1's address also
// becomes the project's GatewayIP. When an entry is one the host would not
// take, nothing is stored and false is answered.
bool StoreNetworkEntries(pugi::xml_node parent, const char* entryName) {
    std::optional<NetworkAddress> taken[std::size(kAdapterNames)];
    std::size_t entries = 0;
    for (pugi::xml_node entry : parent.children(entryName)) {
        if (++entries > kMostNetworkEntries) {
            LogRunEvent(kLogError, "Network settings refused: more than " + std::to_string(kMostNetworkEntries) +
                                       " entries");
            return false;
        }
        const std::string name = TextAttribute(entry, "Name");
        for (std::size_t i = 0; i < std::size(kAdapterNames); ++i) {
            if (!EqualsIgnoreCase(name, kAdapterNames[i])) continue;
            const std::optional<HostNetworkSettings> settings = CheckHostNetworkAddress(
                {TextAttribute(entry, "IP"), TextAttribute(entry, "Mask"), TextAttribute(entry, "Gateway")});
            if (!settings) {
                LogRunEvent(kLogError, std::string("Network settings of ") + kAdapterNames[i] +
                                           " refused: not a host address with a contiguous mask and a gateway "
                                           "inside its subnet");
                return false;
            }
            taken[i] = settings->address;
        }
    }
    for (std::size_t i = 0; i < std::size(kAdapterNames); ++i) {
        if (taken[i]) SetPendingNetwork(static_cast<int>(i) + 1, *taken[i]);
    }
    if (taken[0]) RewriteGatewayIp(taken[0]->ip);
    return true;
}

void PostWebCommand(CRunTimeManager& manager, int action) {
    if (manager.Shell()) manager.Shell()->PostWebCommand(action);
}

void PostApplyNetwork(CRunTimeManager& manager) {
    if (manager.Shell()) manager.Shell()->PostApplyNetwork();
}

}  // namespace

std::string GetParameter(CRunTimeManager&, const std::string& text) {
    pugi::xml_document document;
    if (!LoadAsWritten(text, document)) return {};
    const pugi::xml_node parameter = document.child("Parameter");
    if (const pugi::xml_node serial = parameter.child("SerialPort")) {
        AddSerialEntries(serial, "Port");
    } else if (const pugi::xml_node network = parameter.child("NetWork")) {
        AddNetworkEntries(network, "Port");
    }
    return DocumentText(document);
}

std::string SetParameter(CRunTimeManager& manager, const CSoapRequest& request) {
    const pugi::xml_node parameter = request.TopLevel("Parameter");
    if (parameter.child("SerialPort")) {
        PostWebCommand(manager, 0);  // a new serial mode takes a restart
    } else if (const pugi::xml_node network = parameter.child("NetWork")) {
        if (StoreNetworkEntries(network, "Port")) PostApplyNetwork(manager);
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
        if (StoreNetworkEntries(network, "Items")) PostApplyNetwork(manager);
    }
    return EmptyAdminReply("SetNetWorkParameterResponse");
}

}  // namespace velmora::www
