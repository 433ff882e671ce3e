/*
 * Runs the sqlcipher program as a child process in two ways. RunSqlcipherTool is for one script:
 * it passes input and output through files beside the database, waits for the end and returns both
 * streams; IsBeingRead builds on it. CSqlcipherLockHolder keeps its child alive over pipes
 * instead: the constructor sends the SQL that takes the lock, Holds waits for the word that
 * confirms it, and Release closes the pipes and reaps the child. Both ways use WaitOrKill, so no
 * child outlives its limit.
 */
#include "support/sqlcipher_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

// Makes an SQL string literal by doubling single quotes: it's becomes 'it''s'.
std::string SqlQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Printed by the script after BEGIN EXCLUSIVE and searched for by Holds, so both must use the same
// word.
constexpr std::string_view kLockedWord = "velmora-lock-held";

// True when the process ended within the limit; otherwise it is killed. Reaped either way.
bool WaitOrKill(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

}  // namespace

std::string SqlcipherAnswer::Printed() const {
    switch (ending) {
    case Ending::Exited: return out + err;
    case Ending::NotStarted: return "<not started>";
    case Ending::TimedOut: return "<timed out>";
    }
    return {};
}

SqlcipherAnswer RunSqlcipherTool(const std::filesystem::path& database, const std::string& key,
                                 const std::string& sql, std::chrono::milliseconds limit) {
    // The three files have fixed names, so runs on databases in the same folder must not overlap.
    const std::filesystem::path folder = database.parent_path();
    const std::filesystem::path input = folder / "sqlcipher-input.sql";
    const std::filesystem::path output = folder / "sqlcipher-output.txt";
    const std::filesystem::path errors = folder / "sqlcipher-errors.txt";
    {
        // The inner block closes the stream, so the script is complete on disk before the tool
        // opens it.
        std::ofstream script(input, std::ios::binary | std::ios::trunc);
        // The key has to be set before the first statement that touches the encrypted database, so
        // the caller's SQL comes last.
        script << ".timeout 5000\nPRAGMA key = " << SqlQuoted(key) << ";\n" << sql << "\n";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = "sqlcipher";
    std::string batch = "-batch";
    std::string path = database.string();
    char* argv[] = {program.data(), batch.data(), path.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    SqlcipherAnswer answer;
    // If the spawn failed, the ending keeps its initial NotStarted.
    if (spawned == 0) {
        answer.ending = WaitOrKill(pid, limit) ? SqlcipherAnswer::Ending::Exited : SqlcipherAnswer::Ending::TimedOut;
    }
    // After a time-out the streams stay empty, so partial output is not taken for an answer.
    if (answer.ending == SqlcipherAnswer::Ending::Exited) {
        answer.out = ReadWhole(output);
        answer.err = ReadWhole(errors);
    }
    std::error_code ignored;
    for (const auto& file : {input, output, errors}) std::filesystem::remove(file, ignored);
    return answer;
}

// Tries to take the exclusive lock and gives it back at once. The script's .timeout 0 replaces the
// 5 s wait set before it, so a held lock shows up immediately as an error. A tool that did not
// start or finish gives false.
bool IsBeingRead(const std::filesystem::path& database, const std::string& key) {
    const SqlcipherAnswer answer =
        RunSqlcipherTool(database, key, ".timeout 0\n.bail on\nBEGIN EXCLUSIVE;\nCOMMIT;");
    return answer.ending == SqlcipherAnswer::Ending::Exited && answer.err.find("database is locked") != std::string::npos;
}

// With .bail on, a wrong key or a refused lock ends the tool before it reaches the echo, so the
// word appears only after BEGIN EXCLUSIVE succeeded.
CSqlcipherLockHolder::CSqlcipherLockHolder(const std::filesystem::path& database, const std::string& key) {
    // O_CLOEXEC keeps the test's pipe ends out of the child; the copies made by dup2 do not carry
    // the flag. If the child inherited the write end of its own input, it would never see the end
    // of that input.
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    std::string program = "sqlcipher";
    std::string batch = "-batch";
    std::string path = database.string();
    char* argv[] = {program.data(), batch.data(), path.data(), nullptr};
    if (posix_spawnp(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    m_input = input[1];
    m_output = output[0];
    // The word comes from a shell the tool starts, so the tool's output buffer cannot hold it back.
    const std::string script = ".timeout 5000\n.bail on\nPRAGMA key = " + SqlQuoted(key) +
                               ";\nBEGIN EXCLUSIVE;\n.shell echo " + std::string(kLockedWord) + "\n";
    // A script that was not sent in full is of no use, so the child is ended here and Holds then
    // answers false.
    if (m_pid == -1 || ::write(m_input, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
        Release();
    }
}

CSqlcipherLockHolder::~CSqlcipherLockHolder() { Release(); }

bool CSqlcipherLockHolder::Holds(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_said.find(kLockedWord) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (m_output == -1 || left.count() <= 0) return false;
        pollfd ready{m_output, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the top, where the remaining time
        // decides.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n <= 0) return false;  // the process ended without the lock
        // Text is collected over all reads, because the word may arrive split between two of them.
        m_said.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

bool CSqlcipherLockHolder::IsRunning() {
    if (m_pid == -1) return false;
    // A child found ended is reaped by this call, so m_pid is cleared and a later Release has
    // nothing to wait for.
    if (::waitpid(m_pid, nullptr, WNOHANG) != m_pid) return true;
    m_pid = -1;
    return false;
}

bool CSqlcipherLockHolder::Release() {
    // Closing the input is what makes the tool finish: it reads the end of its script and exits,
    // which drops the open transaction and its lock. Setting the descriptors to -1 lets the
    // destructor call this again after an explicit Release.
    for (int* fd : {&m_input, &m_output}) {
        if (*fd != -1) ::close(*fd);
        *fd = -1;
    }
    if (m_pid == -1) return false;
    const bool ended = WaitOrKill(m_pid, std::chrono::seconds(30));
    m_pid = -1;
    return ended;
}

std::string HexText(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // The unsigned type keeps the index in range for bytes above 127: 0xAF gives 10 and 15, hence
    // "AF".
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

}  // namespace velmora::testing
