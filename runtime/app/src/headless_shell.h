#pragma once
// The shell of a runtime without a display: log lines go to standard output and
// SIGTERM, SIGINT or a quit request take the quit path.
namespace velmora {

class CHeadlessShell {
public:
    // Blocks the quit signals in this thread and every thread it creates later;
    // call before any other thread starts.
    CHeadlessShell();
    ~CHeadlessShell();

    // Waits until a quit signal or RequestQuit.
    void WaitForQuit();
    // Any thread: ends WaitForQuit.
    static void RequestQuit();
};

}  // namespace velmora
