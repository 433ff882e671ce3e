/*
 * Runs a Python script as a child process with a time limit and collects its exit code and both
 * output streams. The streams go to files in the work folder and are read back after the child has
 * ended. The file names are fixed, so runs that overlap need separate folders.
 */
#include "python_script.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace velmora::tool::testing {
namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path PeerScript(const std::string& name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tool/model/tests/workbook/peers" / name;
}

ScriptRun RunPythonScript(const std::filesystem::path& script, const std::vector<std::string>& arguments,
                          const std::filesystem::path& workFolder, std::chrono::milliseconds limit) {
    const auto outPath = workFolder / "python-out.txt";
    const auto errPath = workFolder / "python-err.txt";
    std::vector<std::string> argv{VELMORA_PYTHON3, script.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of argv, which must not change or go away before the
    // spawn.
    for (auto& argument : argv) raw.push_back(argument.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // With files instead of pipes, a script that prints a lot cannot block on a full pipe while
    // this side only waits.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // Returns an error number rather than setting errno, and does not search PATH, so the
    // interpreter must be given as a path.
    const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ScriptRun run;
    if (spawned != 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, which leaves room to check the
    // deadline.
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        // The second wait collects the killed child, so no zombie stays behind. The run is
        // returned without being marked finished.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.finished = true;
    // A script ended by a signal has no exit code and gets -1, which callers see as a failure.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

}  // namespace velmora::tool::testing
