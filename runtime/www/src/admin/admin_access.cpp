/*
 * Matches a client's address against the comma-separated profile list, entry by entry, and builds
 * the fault text that answers a mismatch.
 */
#include "admin/admin_access.h"

#include "admin/admin_texts.h"
#include "common/profile_store.h"
#include "web/web_server_thread.h"

namespace velmora::www {

bool IsAdminClient(std::string_view remoteAddress) {
    // Refused up front, because an empty address would equal an empty entry, such as the middle
    // one of "a,,b".
    if (remoteAddress.empty()) return false;
    const std::string list = ReadRunTimeString(kWebServerSection, kAdminClientsSetting, kDefaultAdminClients);
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        if (entry == remoteAddress) return true;
        // At the last entry comma is npos: the substr above took the whole rest, and the empty
        // view here ends the loop.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

std::string AdminRefusalText() {
    CSoapReplyWriter writer(kSoap12Namespace);
    pugi::xml_node fault = writer.Body().append_child("soap:Fault");
    AddTextElement(fault.append_child("soap:Code"), "soap:Value", "soap:Sender");
    pugi::xml_node reason = AddTextElement(fault.append_child("soap:Reason"), "soap:Text",
                                           "This client may not change the gateway's settings");
    AddAttribute(reason, "xml:lang", "en");
    return writer.Text();
}

}  // namespace velmora::www
