#pragma once
// Runs a console program from an argument vector (never through a shell) with
// its standard output and error read to the end into one text. Closing ends
// the child at once (SIGKILL) and joins the reader.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::client {

class CChildConsole {
public:
    // Output past this many bytes is read and dropped.
    static constexpr std::size_t kMaxOutputBytes = 1 << 20;

    CChildConsole() = default;
    ~CChildConsole() { Close(); }
    CChildConsole(const CChildConsole&) = delete;
    CChildConsole& operator=(const CChildConsole&) = delete;

    // Starts the program (found on PATH when argv[0] holds no "/"); its input is
    // empty. A child started before is closed first. False, with "Unable to
    // start <command line>\n" as the output, when it cannot be started.
    bool Start(const std::vector<std::string>& argv);
    // True while the child has not been reaped.
    bool IsRunning() const;
    // Waits until the child has ended and its output is read to the end; false
    // when the limit passed first.
    bool WaitForEnd(std::chrono::milliseconds limit);
    // Kills a child that still runs, and waits for the reader. Safe to repeat.
    void Close();

    std::string Output() const;
    // The exit status as waitpid reports it; -1 before the end.
    int ExitStatus() const;

private:
    void Read(int outFd, int errFd);
    void Append(const char* bytes, std::size_t count);
    // Reaps the child once: blocking after a kill, else only when it has ended.
    bool Reap(bool block);

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::string m_output;
    pid_t m_pid = -1;
    bool m_reaped = true;
    bool m_finished = true;  // the reader is done
    int m_exitStatus = -1;
    int m_wakeFd = -1;
    std::thread m_reader;
};

// The arguments joined by blanks, as messages show the command.
std::string CommandLineText(const std::vector<std::string>& argv);

// Runs the program to its end (or the limit, which kills it) and returns all it wrote.
std::string RunConsoleCommand(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace velmora::client
