/*
 * Starts a separate program for a test and follows it through its pid, its log file and its web
 * port. The constructor makes a temporary folder and picks a port; settings, project, arguments
 * and environment must be in place before Start or StartWindow, because Spawn hands them over at
 * that moment. The methods share m_pid: it is positive while a child is still to be reaped, and
 * whichever method collects the exit status sets it back to -1, so that no later signal goes to a
 * pid the system may have given to another process.
 */
#include "support/runtime_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Waits for the child up to the time-out; the waitpid status, -1 on time-out.
int WaitForChild(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        // WNOHANG makes this a poll. It comes before the deadline check, so even a zero time-out
        // notices a child that has already ended.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(10ms);
    }
}

bool IsDisplayVariable(const std::string& entry) {
    return entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0;
}

struct SpawnOptions {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    bool keepDisplay = false;
};

// Runs the program with the folder as its profile and both output streams in one file, and answers
// its pid or -1. The file is opened for appending, so text from earlier runs stays in it.
pid_t Spawn(const std::filesystem::path& folder, const std::filesystem::path& output, const SpawnOptions& options) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order they were added: standard output must already point to the
    // file when standard error is copied from it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The inherited entry is dropped because a second one with the same name would leave it
        // open which of the two the program reads.
        if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || (IsDisplayVariable(entry) && !options.keepDisplay)) continue;
        env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + folder.string());
    for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
    // Pointers are taken only once env is complete: a further push_back could move the strings and
    // leave the pointers dangling. The same holds for args below.
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = VELMORA_RUNTIME_PROGRAM;
    std::vector<std::string> args = options.arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

int ConnectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The caller owns the descriptor on success; on failure it is closed here, so -1 leaves
    // nothing to clean up.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

bool AcceptsConnections(int port) {
    const int fd = ConnectToLoopback(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

namespace {

// The port bound on 127.0.0.1 for a moment (0: one the kernel chooses); 0 when
// it cannot be bound.
int BindOnce(int port) {
    // The socket never listens, so no connection can linger on the port after the close. With port
    // 0 the kernel's choice is known only through getsockname, hence the answer comes from there
    // and not from the argument.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    int bound = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        bound = ntohs(address.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return bound;
}

// The lowest port the kernel gives outgoing connections (32768 unless set otherwise).
int LowestEphemeralPort() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    // If the file cannot be opened, the extraction does not begin and this value stays.
    int lowest = 32768;
    range >> lowest;
    return lowest;
}

}  // namespace

// Below the ephemeral range, so that no outgoing connection of another test
// takes the port before the program under test binds it.
int PickFreePort() {
    // The generator is shared by all callers in the process and is not thread-safe, so draws are
    // made under the lock.
    static std::mutex lock;
    static std::mt19937 random(std::random_device{}());
    constexpr int kLowest = 10000;
    // With the default of 32768, ports are drawn from 10000 to 32767.
    const int highest = LowestEphemeralPort() - 1;
    if (highest > kLowest) {
        std::lock_guard guard(lock);
        std::uniform_int_distribution<int> ports(kLowest, highest);
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (const int port = BindOnce(ports(random)); port != 0) return port;
        }
    }
    // Reached when there is no room below the ephemeral range or 100 draws found no free port; the
    // kernel then chooses, and 0 means that this failed too.
    return BindOnce(0);
}

CRunTimeProcess::CRunTimeProcess() {
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-rt-XXXXXX").string();
    m_folder = ::mkdtemp(pattern.data());
    m_webPort = PickFreePort();
    SetRunTimeSetting("WebServer", "Port", std::to_string(m_webPort));
}

CRunTimeProcess::~CRunTimeProcess() {
    // Terminate leaves m_pid set on a time-out, which is what lets Kill still reach the process.
    if (m_pid > 0 && Terminate(10s) == -1) Kill();
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::filesystem::path CRunTimeProcess::WriteProject(const std::string& xml, const std::string& fileName) {
    const std::filesystem::path project = m_folder / fileName;
    // The temporary stream is closed at the end of the statement, so the project is written out
    // before its path is returned.
    std::ofstream(project, std::ios::binary) << xml;
    std::filesystem::create_directories(m_folder / "Velmora-Tessaly");
    std::ofstream(m_folder / "Velmora-Tessaly" / "Velmora.ini") << "[Recent File List]\nFile1=" << project.string()
                                                                 << "\n";
    return project;
}

void CRunTimeProcess::SetRunTimeSetting(const std::string& section, const std::string& name,
                                        const std::string& value) {
    // The whole file is written anew from this map each time, so earlier values, such as the web
    // port set by the constructor, survive later calls.
    m_runTimeSettings[section][name] = value;
    std::filesystem::create_directories(m_folder / "VelmoraRunTime");
    WriteIni(m_folder / "VelmoraRunTime" / "VelmoraRunTime.ini");
}

void CRunTimeProcess::WriteIni(const std::filesystem::path& file) const {
    std::ofstream out(file);
    for (const auto& [section, values] : m_runTimeSettings) {
        out << "[" << section << "]\n";
        for (const auto& [name, value] : values) out << name << "=" << value << "\n";
    }
}

bool CRunTimeProcess::Start(const std::string& readyLine, std::chrono::milliseconds timeout) {
    m_pid = Spawn(m_folder, m_folder / "output.log", {m_arguments, m_environment, m_keepDisplay});
    return m_pid > 0 && WaitForOutput(readyLine, timeout);
}

// Readiness is judged by the port instead of the log. On a time-out the process keeps running and
// m_pid stays set, so Terminate, Kill or the destructor can still end it.
bool CRunTimeProcess::StartWindow(std::chrono::milliseconds timeout) {
    m_pid = Spawn(m_folder, m_folder / "output.log", {m_arguments, m_environment, true});
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pid > 0 && !AcceptsConnections(m_webPort)) {
        // This call also reaps a child that has ended, so m_pid has to be cleared with it.
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;  // it ended before serving
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return m_pid > 0;
}

int CRunTimeProcess::RunSecondInstance(std::chrono::milliseconds timeout) const {
    // The empty braces mean that the values from SetArguments and SetEnvironment do not apply
    // here. The separate log keeps this output away from the text WaitForOutput searches.
    const pid_t pid = Spawn(m_folder, m_folder / "second.log", {{}, {}, m_keepDisplay});
    if (pid <= 0) return -1;
    const int status = WaitForChild(pid, timeout);
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    // An instance ended by a signal has no exit code and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string CRunTimeProcess::Output() const { return FileText(m_folder / "output.log"); }

std::string CRunTimeProcess::SecondInstanceOutput() const { return FileText(m_folder / "second.log"); }

bool CRunTimeProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The whole log is read again on each round, so text that was written in pieces is still
    // found.
    while (Output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

int CRunTimeProcess::Terminate(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    const int status = WaitForChild(m_pid, timeout);
    // A collected child is gone, so its pid is forgotten; after a time-out it is kept for another
    // attempt.
    if (status != -1) m_pid = -1;
    return status;
}

int CRunTimeProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return -1;
    const int status = WaitForChild(m_pid, timeout);
    if (status != -1) m_pid = -1;
    return status;
}

void CRunTimeProcess::Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace velmora::testing
