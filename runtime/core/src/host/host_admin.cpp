/*
 * Keeps the process-wide host behind one mutex and chooses it on the first request, so a host set
 * before that keeps the profile from being read.
 */
#include "host/host_admin.h"

#include <mutex>

#include "common/profile_store.h"
#include "host/recording_host_admin.h"

namespace velmora {
namespace {

std::mutex g_hostMutex;
std::shared_ptr<IHostAdmin> g_host;

// The recording host over the file named by [Host] Recorder, else the Linux one.
std::shared_ptr<IHostAdmin> NewConfiguredHostAdmin() {
    const std::string recorder = ReadRunTimeString(kHostSection, kHostRecorderSetting, "");
    if (!recorder.empty()) return std::make_shared<CRecordingHostAdmin>(recorder);
    return NewLinuxHostAdmin();
}

}  // namespace

std::shared_ptr<IHostAdmin> HostAdmin() {
    std::lock_guard guard(g_hostMutex);
    if (!g_host) g_host = NewConfiguredHostAdmin();
    // The caller shares ownership, so a host in use stays alive even if SetHostAdmin replaces it
    // meanwhile.
    return g_host;
}

std::shared_ptr<IHostAdmin> SetHostAdmin(std::shared_ptr<IHostAdmin> host) {
    std::lock_guard guard(g_hostMutex);
    auto previous = std::move(g_host);
    g_host = std::move(host);
    return previous;
}

}  // namespace velmora
