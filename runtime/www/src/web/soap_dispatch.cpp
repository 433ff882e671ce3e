/*
 * Turns a SOAP or form request into a call of one registered method. A name is cut out of the
 * SOAPAction header or the path, looked up in the form table, checked against that entry's rules
 * and then run with the request text. A missing name, an unknown name or a broken rule gets its
 * own reply, so a method runs only after all of these have passed.
 */
#include "web/soap_dispatch.h"

#include "common/run_log.h"
#include "web/reply_charge.h"
#include "web/site_check.h"
#include "web/soap_reply.h"
#include "xmlda/soap_writer.h"

namespace velmora::www {
namespace {

constexpr const char* kPostOnlyRefusal = "This method changes the gateway and answers only a POST";
constexpr const char* kHostRefusal = "Requests to this host name are refused";
constexpr const char* kMethodFailure = "The request could not be served.";

// The refusal of a request the method's rules turn away; none when they let it through.
bool RefusedByRules(CWebRequest& request, const FormRules& rules) {
    // The first broken rule gives the answer. The two foreign flags must have been set on the
    // request beforehand; here they are only read.
    if (rules.serverHostOnly && request.HostIsForeign()) {
        request.SendErrorPage(403, kHostRefusal);
    } else if (rules.postOnly && request.Method() != "POST") {
        request.SendErrorPage(405, kPostOnlyRefusal, "Allow: POST\r\n");
    } else if (rules.sameSiteReferer && request.RefererIsForeign()) {
        request.SendErrorPage(403, kCrossSiteRefusal);
    } else {
        return false;
    }
    return true;
}

// A method that fails ends its own request with a SOAP fault; the server goes on.
void RunMethod(CWebRequest& request, const FormEntry& entry, const std::string& name) {
    try {
        entry.method(request, name, request.RequestText());
    } catch (const CReplyTooLarge& tooLarge) {
        // Write appends, so whatever the method had already written must go before the fault takes
        // its place.
        request.ClearReply();
        SendSoapFault(request, SoapClientFaultText(tooLarge.what()));
    } catch (const CReplyBudgetFull&) {
        throw;  // the server answers it, with no reply built
    } catch (const std::exception& failure) {
        // The cause goes to the log, while the client gets only the fixed text.
        LogRunEvent(kLogError, "Web server: " + name + " failed: " + failure.what());
        request.ClearReply();
        SendSoapFault(request, SoapServerFaultText(kMethodFailure));
    }
}

std::string CutAtSlash(std::string_view text, std::size_t nameStart) {
    const std::string_view name = text.substr(nameStart);
    return std::string(name.substr(0, name.find('/')));
}

void CallMethod(CWebRequest& request, const CFormTable& forms, const std::optional<std::string>& name) {
    if (!name) {
        request.SendErrorPage(200, "Missing form name");
        return;
    }
    const FormEntry* entry = forms.Find(*name);
    if (!entry) {
        request.SendErrorPage(200, "Form " + *name + " is not defined");
        return;
    }
    if (RefusedByRules(request, entry->rules)) return;
    RunMethod(request, *entry, *name);
}

}  // namespace

std::optional<std::string> MethodNameFromSoapAction(std::string_view soapAction) {
    std::string_view text = soapAction.substr(0, kMaxNameSourceChars);
    // A quoted "urn:gw/Read" loses its closing quote here and yields Read. If the length cut has
    // already removed that quote, the opening one at position 0 is found instead, the text becomes
    // empty and there is no name.
    const std::size_t quote = text.rfind('"');
    if (quote != std::string_view::npos) text = text.substr(0, quote);
    const std::size_t slash = text.size() > 1 ? text.rfind('/') : std::string_view::npos;
    // A '/' at position 0 does not count, so "/Read" has no name, while "a/" gives an empty one
    // that goes on to the lookup.
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    return CutAtSlash(text, slash + 1);
}

std::optional<std::string> MethodNameFromPath(std::string_view path) {
    const std::string_view text = path.substr(0, kMaxNameSourceChars);
    // In "/goform/Save/x" the search from position 1 finds the '/' at 7, and the name is Save.
    const std::size_t slash = text.size() > 1 ? text.find('/', 1) : std::string_view::npos;
    if (slash == std::string_view::npos) return std::nullopt;
    return CutAtSlash(text, slash + 1);
}

void DispatchSoap(CWebRequest& request, const CFormTable& forms) {
    const std::optional<std::string> soapAction = request.Header("SOAPAction");
    // A SOAPAction without a usable name is not retried by path; it ends in the missing-name page.
    CallMethod(request, forms, soapAction ? MethodNameFromSoapAction(*soapAction) : MethodNameFromPath(request.Path()));
}

void DispatchForm(CWebRequest& request, const CFormTable& forms) {
    CallMethod(request, forms, MethodNameFromPath(request.Path()));
}

}  // namespace velmora::www
