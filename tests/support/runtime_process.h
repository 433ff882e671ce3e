#pragma once
// Runs the real VelmoraRunTime program for a test: a private profile folder
// (XDG_CONFIG_HOME) whose tool profile names the project, standard output
// captured to a file, and a bounded SIGTERM on the way out.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::testing {

// A TCP port on 127.0.0.1 that was free a moment ago.
int PickFreePort();
// One connect attempt to 127.0.0.1.
bool AcceptsConnections(int port);
// A socket connected to 127.0.0.1 at the port, for the caller to close; -1 when the connect fails.
int ConnectToLoopback(int port);

class CRunTimeProcess {
public:
    // A fresh profile folder whose runtime profile names a web port picked for
    // this process (setting WebServer/Port); nothing runs yet.
    CRunTimeProcess();
    // Ends the process (SIGTERM, then SIGKILL after 10 s) and removes the folder.
    ~CRunTimeProcess();
    CRunTimeProcess(const CRunTimeProcess&) = delete;
    CRunTimeProcess& operator=(const CRunTimeProcess&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    int WebPort() const { return m_webPort; }
    // Writes the project file into the folder and names it as File1 of the tool's profile.
    std::filesystem::path WriteProject(const std::string& xml, const std::string& fileName = "project.zvp");
    // A value in the runtime's own profile (VelmoraRunTime.ini), written before Start.
    void SetRunTimeSetting(const std::string& section, const std::string& name, const std::string& value);
    // Command-line arguments and environment variables of the next Start.
    void SetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    void SetEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }
    // The program keeps the test's display (DISPLAY, WAYLAND_DISPLAY); without this it has none.
    void KeepDisplay() { m_keepDisplay = true; }

    // Starts the program; true once it logged `readyLine` (default: the web port line).
    bool Start(const std::string& readyLine = "Web Server Listening Port:",
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Starts the program with its window on the test's display (run the test under
    // xvfb-run); true once its web port accepts connections.
    bool StartWindow(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Another instance with the same profile; answers its exit code (-1 when it did not end in time).
    int RunSecondInstance(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // What the second instances printed (standard output and error).
    std::string SecondInstanceOutput() const;

    // The captured standard output so far.
    std::string Output() const;
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;

    // SIGTERM and wait; answers the exit status as waitpid reports it, -1 on time-out.
    int Terminate(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the program to end by itself; the exit status, -1 on time-out.
    int WaitForExit(std::chrono::milliseconds timeout);
    // SIGKILL and wait.
    void Kill();
    pid_t Pid() const { return m_pid; }
    bool IsRunning() const { return m_pid > 0; }

private:
    void WriteIni(const std::filesystem::path& file) const;

    std::filesystem::path m_folder;
    std::map<std::string, std::map<std::string, std::string>> m_runTimeSettings;
    std::vector<std::string> m_arguments;
    std::map<std::string, std::string> m_environment;
    pid_t m_pid = -1;
    int m_webPort = 0;
    bool m_keepDisplay = false;
};

}  // namespace velmora::testing
