#pragma once
// Fetching the project a runtime or gateway holds (GetConfigFile), checked
// before anything replaces the open project.
#include <string>

#include "calls/soap_calls.h"
#include "common/xml_document.h"

namespace velmora::client {

enum class DownloadResult {
    kReceived,   // a project document arrived
    kFailed,     // the call failed
    kNoProject,  // the reply held nothing, or no project
};

struct DownloadOutcome {
    DownloadResult result = DownloadResult::kFailed;
    SoapResult transport = SoapResult::kOk;
    std::string projectText;  // the file's UTF-8 text as it arrived
};

// On kReceived `project` holds the received document, its root the KVZ element.
DownloadOutcome DownloadProject(const SoapCall& call, CXmlDocument& project);

}  // namespace velmora::client
