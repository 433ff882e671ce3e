/*
 * Decides which port the web server uses and lets other processes find the port really served. The
 * serving process writes its process id and port to a small record file beside the profile and
 * removes it on quitting. A reader trusts the record only while that process exists, and otherwise
 * falls back to the configured port or the numbered choice.
 */
#include "common/web_port.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "common/file_ops.h"
#include "common/number_text.h"
#include "common/profile_store.h"

namespace velmora {
namespace {

// "<process id> <port>\n"
constexpr std::size_t kRecordLimit = 64;

struct PortRecord {
    pid_t pid = 0;
    int port = 0;
};

std::optional<PortRecord> ReadRecord() {
    std::string text;
    if (!ReadWholeFile(ServedWebPortRecord(), text, kRecordLimit)) return std::nullopt;
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos || text.empty() || text.back() != '\n') return std::nullopt;
    const auto pid = ParseInteger(std::string_view(text).substr(0, blank));
    // Takes what lies between the blank and the final newline: "1234 8080\n" has 10 characters and
    // its blank at 4, so 4 characters from position 5 give 8080.
    const auto port = ParseInteger(std::string_view(text).substr(blank + 1, text.size() - blank - 2));
    if (!pid || !port || *pid <= 0 || *port < 1 || *port > 65535) return std::nullopt;
    return PortRecord{static_cast<pid_t>(*pid), static_cast<int>(*port)};
}

// A record left by a runtime that did not end through its quit path names a
// process that is gone.
bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int WebPortOfChoice(int whichPort) {
    switch (whichPort) {
    case 1: return 81;
    case 2: return 8080;
    default: return 80;
    }
}

int ServedWebPort(int whichPort) {
    const uint32_t configured = ReadRunTimeDword("WebServer", "Port", 0);
    // Zero, which is also the default for a missing entry, and values above 65535 leave the
    // decision to the numbered choice.
    return configured > 0 && configured <= 65535 ? static_cast<int>(configured) : WebPortOfChoice(whichPort);
}

std::filesystem::path ServedWebPortRecord() {
    return ProfileFilePath(kRunTimeCompany, kRunTimeApplication).parent_path() / "VelmoraRunTime.webport";
}

bool RecordServedWebPort(int port) {
    return WriteFileAtomically(ServedWebPortRecord(), std::to_string(::getpid()) + " " + std::to_string(port) + "\n");
}

void RemoveServedWebPortRecord() {
    const auto record = ReadRecord();
    // Only the process named in the record removes it, so a quitting process does not delete the
    // record of another one.
    if (record && record->pid == ::getpid()) DeleteFileSilent(ServedWebPortRecord());
}

int LocalRunTimeWebPort(int whichPort) {
    const auto record = ReadRecord();
    return record && IsRunning(record->pid) ? record->port : ServedWebPort(whichPort);
}

}  // namespace velmora
