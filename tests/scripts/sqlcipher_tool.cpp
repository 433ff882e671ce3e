/*
 * Runs the sqlcipher command line program on a database and returns what it printed. The key and
 * the SQL go in through a file used as standard input, and the output comes back through a second
 * file. Both have fixed names in the database's folder, so calls for one folder must not overlap.
 * The tool's exit status isn't reported; callers judge by the text.
 */
#include "sqlcipher_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Doubles each single quote, so it's becomes 'it''s' and the key stays one SQL literal.
std::string SqlQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The exit status, or -1 when the process had to be killed.
int WaitOrKill(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        // With WNOHANG the call returns 0 while the process still runs, so the loop can watch the
        // deadline.
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

std::string RunSqlcipherTool(const std::filesystem::path& database, const std::string& key, const std::string& sql,
                             std::chrono::milliseconds limit) {
    const std::filesystem::path folder = database.parent_path();
    const std::filesystem::path input = folder / "sqlcipher-input.sql";
    const std::filesystem::path output = folder / "sqlcipher-output.txt";
    {
        // The inner block closes the stream, so the whole script is on disk before the tool opens
        // it.
        std::ofstream script(input, std::ios::binary | std::ios::trunc);
        // The timeout lets the tool wait up to 5 s for a lock held by the running program. The key
        // has to come before any statement that reads the database.
        script << ".timeout 5000\nPRAGMA key = " << SqlQuoted(key) << ";\n" << sql << "\n";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of standard output, so that error messages land in the same file and
    // reach the caller.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = "sqlcipher";
    std::string batch = "-batch";
    std::string path = database.string();
    char* argv[] = {program.data(), batch.data(), path.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string result = "<not started>";
    if (spawned == 0) result = WaitOrKill(pid, limit) == -1 ? "<timed out>" : ReadWhole(output);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing and losing the result.
    std::filesystem::remove(input, ignored);
    std::filesystem::remove(output, ignored);
    return result;
}

std::string HexText(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // Unsigned, so that bytes from 0x80 up don't give a negative index. The character 7 is 0x37
    // and becomes 37.
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

}  // namespace velmora::testing
