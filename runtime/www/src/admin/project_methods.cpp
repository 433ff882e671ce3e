// GetConfig and GetConfigFile: the project file named by the tool's recent file list.
#include "admin/admin_bodies.h"
#include "admin/admin_texts.h"
#include "admin/base64_text.h"
#include "common/run_log.h"
#include "common/xml_document.h"

namespace velmora::www {
namespace {

// The project file's text as the document kit reads it; empty when it cannot be read.
std::string ProjectText() {
    const std::string path = RecentProjectPath();
    CXmlDocument doc;
    if (path.empty() || !doc.LoadFile(path)) return {};
    return doc.GetText();
}

}  // namespace

std::string GetConfig(CRunTimeManager&, const CSoapRequest&) { return ProjectText(); }

std::string GetConfigFile(CRunTimeManager&, const CSoapRequest&) {
    CAdminReply reply("GetConfigFileResponse", SoapNamespaceOrder::kSoapLast);
    AddTextElement(reply.Response(), "GetConfigFileResult", Base64Encode(ProjectText()));
    return reply.Text();
}

void RewriteGatewayIp(const std::string& ip) {
    const std::string path = RecentProjectPath();
    CXmlDocument doc;
    if (path.empty() || !doc.LoadFile(path) || !doc.FindElement("KVZ")) return;
    doc.SetAttribute("GatewayIP", ip);
    if (!doc.SaveFile(path)) LogRunEvent(kLogError, "Failed to write the project '" + path + "'");
}

}  // namespace velmora::www
