/*
 * Fetches the project text, loads it into the caller's document and accepts it only if a KVZ
 * element is found.
 */
#include "download/project_download.h"

namespace velmora::client {

DownloadOutcome DownloadProject(const SoapCall& call, CXmlDocument& project) {
    DownloadOutcome outcome;
    CGetConfigFileResponse reply;
    outcome.transport = CallGetConfigFile(call, reply);
    if (outcome.transport != SoapResult::kOk) return outcome;
    outcome.result = DownloadResult::kNoProject;
    outcome.projectText = std::move(reply.projectText);
    // SetText already changes `project`, so its content counts only when the result is kReceived.
    if (outcome.projectText.empty() || !project.SetText(outcome.projectText)) return outcome;
    project.ResetPosition();
    if (!project.FindElement("KVZ")) return outcome;
    project.ResetPosition();
    outcome.result = DownloadResult::kReceived;
    return outcome;
}

}  // namespace velmora::client
