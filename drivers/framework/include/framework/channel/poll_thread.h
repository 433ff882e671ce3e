#pragma once
// The poll thread of one channel: polls the channel's devices one after the
// other, the starts of two device polls at least one poll interval apart,
// until the channel's stop flag is set.
#include <thread>

namespace velmora::drivers {

class CChannel;

class CPollThread {
public:
    // Starts the thread; throws std::system_error when it cannot be created.
    explicit CPollThread(CChannel& channel);
    // Waits for the thread; the channel's stop flag must be set first.
    ~CPollThread();
    CPollThread(const CPollThread&) = delete;
    CPollThread& operator=(const CPollThread&) = delete;

private:
    void Run();

    CChannel& m_channel;
    std::thread m_thread;
};

}  // namespace velmora::drivers
