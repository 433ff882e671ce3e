#include "manager/shell_commands.h"

#include <chrono>
#include <thread>

#include "common/file_ops.h"
#include "common/run_log.h"
#include "host/host_admin.h"
#include "host/pending_network.h"
#include "manager/upload_folder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Lets the SOAP reply that carried the request leave before the host acts.
constexpr auto kWebCommandDelay = 50ms;
constexpr auto kApplyNetworkDelay = 100ms;

bool Exists(const std::filesystem::path& path) {
    // An error while checking counts as "not there" instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

ShellNext RunWebCommand(int action, const std::filesystem::path& programFolder) {
    const auto configuration = UploadFolder(programFolder) / "Accepter.xml";
    const auto published = programFolder / "www" / "Accepter.xml";
    switch (action) {
        case 0:
            std::this_thread::sleep_for(kWebCommandDelay);
            return ShellNext::kQuit;
        case 1:
            std::this_thread::sleep_for(kWebCommandDelay);
            if (!HostAdmin()->Reboot()) LogRunEvent(kLogError, "Reboot command failed");
            return ShellNext::kKeepRunning;
        case 2:
            if (Exists(configuration)) DeleteFileSilent(configuration);
            return ShellNext::kKeepRunning;
        case 3:
            // With no published file there is nothing to take over, so the program keeps running;
            // otherwise action 3 copies from www to the upload folder and quits.
            if (!Exists(published)) return ShellNext::kKeepRunning;
            CopyFileSilent(published, configuration);
            std::this_thread::sleep_for(kWebCommandDelay);
            return ShellNext::kQuit;
        case 6:
            // The opposite direction to action 3, without a restart.
            if (Exists(configuration)) CopyFileSilent(configuration, published);
            return ShellNext::kKeepRunning;
        default:
            return ShellNext::kKeepRunning;
    }
}

void ApplyPendingNetwork() {
    std::this_thread::sleep_for(kApplyNetworkDelay);
    // A refusal is only logged; the caller gets no result.
    if (!HostAdmin()->SetIPAddress(PendingNetwork(1))) LogRunEvent(kLogError, "Network settings not applied");
}

}  // namespace velmora
