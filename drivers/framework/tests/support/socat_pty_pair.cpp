/*
 * Runs socat as a child process that joins two ptys and puts a symlink at each path. Start
 * launches it and polls until both links lead somewhere; Stop terminates and reaps it, then
 * removes the links. Start begins with Stop, so a second call replaces the first child.
 */
#include "support/socat_pty_pair.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::drivers::testing {
namespace {

constexpr auto kLinkTimeout = std::chrono::seconds(10);

std::string PtyAddress(const std::filesystem::path& link) { return "pty,raw,echo=0,link=" + link.string(); }

}  // namespace

CSocatPtyPair::CSocatPtyPair(std::filesystem::path port, std::filesystem::path peer)
    : m_port(std::move(port)), m_peer(std::move(peer)) {}

CSocatPtyPair::~CSocatPtyPair() { Stop(); }

bool CSocatPtyPair::Start() {
    Stop();
    std::vector<std::string> argv{"socat", PtyAddress(m_port), PtyAddress(m_peer)};
    std::vector<char*> raw;
    for (auto& argument : argv) raw.push_back(argument.data());
    raw.push_back(nullptr);
    if (::posix_spawnp(&m_pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) {
        m_pid = -1;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLinkTimeout;
    std::error_code ec;
    // exists follows symlinks, so a dangling link counts as absent.
    while (!(std::filesystem::exists(m_port, ec) && std::filesystem::exists(m_peer, ec))) {
        // The child keeps running here; the next Stop or the destructor ends it.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void CSocatPtyPair::Stop() {
    // Needed because kill with -1 would signal every process it may reach.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    std::error_code ec;
    // Removes the link itself, not the pty; one already gone is no error.
    std::filesystem::remove(m_port, ec);
    std::filesystem::remove(m_peer, ec);
}

}  // namespace velmora::drivers::testing
