/*
 * Starts a program directly from an argument list and polls until it ends, and cuts a command text
 * into such a list. Quotes get no special treatment in the cutting.
 */
#include "host/host_command.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace velmora {

bool RunHostCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers lead into argv's own strings, which must stay unchanged until the spawn; the
    // list ends with a null as exec requires.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // After the kill the child is still waited for, so that it does not stay behind as a
        // zombie.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A program ended by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> SplitCommandLine(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", pos);
        if (begin == std::string_view::npos) break;
        // For the last word the search gives npos, which the minimum turns into the end of the
        // text.
        const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
        parts.emplace_back(text.substr(begin, end - begin));
        pos = end;
    }
    return parts;
}

}  // namespace velmora
