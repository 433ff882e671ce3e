#pragma once
// A pty pair made by socat and reached through two symlinks: the driver opens
// `port`, the test's peer opens `peer`. Stopping socat removes both links and
// hangs the line up, as a re-plugged USB adapter does.
#include <sys/types.h>

#include <filesystem>

namespace velmora::drivers::testing {

class CSocatPtyPair {
public:
    CSocatPtyPair(std::filesystem::path port, std::filesystem::path peer);
    ~CSocatPtyPair();
    CSocatPtyPair(const CSocatPtyPair&) = delete;
    CSocatPtyPair& operator=(const CSocatPtyPair&) = delete;

    // Starts socat and waits until both links exist; false when they never came.
    bool Start();
    // Ends socat and waits until it has gone.
    void Stop();

private:
    std::filesystem::path m_port;
    std::filesystem::path m_peer;
    pid_t m_pid = -1;
};

}  // namespace velmora::drivers::testing
