/*
 * Reads from a /proc-style folder which user runs which program, and whether a process has a given
 * file open. ListProcesses combines each numbered folder's status file with its exe link;
 * HoldsFileOpen compares open descriptors with the file by device and inode. A process that
 * vanishes midway is left out or gets an empty program path.
 */
#include "process/process_table.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace velmora::tool {
namespace {

// What the kernel shows behind the program's link once the file was replaced.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::optional<pid_t> PidOfFolder(const std::string& name) {
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a positive number: "self" fails to parse, and "12a" stops before its
    // end.
    if (ec != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

// The real and effective user ids of the status file's "Uid:" line.
bool ReadUserIds(const std::filesystem::path& status, ProcessEntry& entry) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        const char* p = line.data() + 4;
        const char* end = line.data() + line.size();
        // The real id comes first and the effective one second, so "Uid: 1000 0 0 0" gives 1000
        // and 0; the rest of the line is not read.
        uid_t ids[2] = {};
        for (uid_t& id : ids) {
            while (p < end && (*p == ' ' || *p == '\t')) ++p;
            const auto result = std::from_chars(p, end, id);
            if (result.ec != std::errc()) return false;
            p = result.ptr;
        }
        entry.realUid = ids[0];
        entry.effectiveUid = ids[1];
        return true;
    }
    return false;
}

std::filesystem::path ProgramFile(const std::filesystem::path& exeLink) {
    std::error_code ec;
    std::string file = std::filesystem::read_symlink(exeLink, ec).string();
    // A link that cannot be read gives an empty path, and the process is still listed.
    if (ec) return {};
    // The suffix has 10 characters, so "/opt/app (deleted)" is cut from 18 to 8 and a running
    // program still matches its path after its file was replaced.
    if (file.size() > kDeletedSuffix.size() && file.ends_with(kDeletedSuffix)) file.resize(file.size() - kDeletedSuffix.size());
    return file;
}

}  // namespace

std::vector<ProcessEntry> ListProcesses(const std::filesystem::path& procRoot) {
    std::vector<ProcessEntry> processes;
    std::error_code ec;
    // Processes come and go while the folder is read: no error ends the scan early but a failed step.
    for (std::filesystem::directory_iterator folder(procRoot, ec), end; !ec && folder != end; folder.increment(ec)) {
        const std::filesystem::path path = folder->path();
        const std::optional<pid_t> pid = PidOfFolder(path.filename().string());
        if (!pid) continue;
        ProcessEntry entry;
        entry.pid = *pid;
        if (!ReadUserIds(path / "status", entry)) continue;
        entry.executable = ProgramFile(path / "exe");
        processes.push_back(std::move(entry));
    }
    return processes;
}

bool HoldsFileOpen(pid_t pid, const std::filesystem::path& file, const std::filesystem::path& procRoot) {
    struct stat wanted {};
    // A file that does not exist is held by nobody. Since inodes are compared, another path to the
    // same file matches, while a new file made at the old path does not.
    if (::stat(file.c_str(), &wanted) != 0) return false;
    std::error_code ec;
    const std::filesystem::path descriptors = procRoot / std::to_string(pid) / "fd";
    // A descriptor folder that cannot be opened sets the error, so the loop is skipped and the
    // answer is false.
    for (std::filesystem::directory_iterator entry(descriptors, ec), end; !ec && entry != end; entry.increment(ec)) {
        struct stat open {};
        // stat follows the descriptor's link to the file itself.
        if (::stat(entry->path().c_str(), &open) == 0 && open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino)
            return true;
    }
    return false;
}

}  // namespace velmora::tool
