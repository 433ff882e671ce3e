#pragma once
// The uploads under way, so that the program ends only once every upload that
// stopped the runtime has sent its reply; an upload that comes after that is
// turned away.
#include <functional>
#include <memory>
#include <mutex>

namespace velmora::www {

class CUploadQuitGate {
public:
    // False once the program is ending.
    bool Begin();
    // After the upload's reply; true when the program is to end now: no upload
    // is under way any more and one of them stopped the runtime.
    bool End(bool stoppedRunTime);

private:
    std::mutex m_mutex;
    int m_underWay = 0;
    bool m_runTimeStopped = false;
    bool m_ending = false;
};

// One upload's place in the gate. It is given back by Close, or by the
// destructor on any path that never came to Close (an upload that failed
// half-way), and then the program ends when it is due.
class CUploadPass {
public:
    // None when the gate is shut.
    static std::shared_ptr<CUploadPass> Enter(std::shared_ptr<CUploadQuitGate> gate, std::function<void()> quit);
    CUploadPass(std::shared_ptr<CUploadQuitGate> gate, std::function<void()> quit)
        : m_gate(std::move(gate)), m_quit(std::move(quit)) {}
    ~CUploadPass() { Close(); }
    CUploadPass(const CUploadPass&) = delete;
    CUploadPass& operator=(const CUploadPass&) = delete;

    // Said before the runtime is stopped, so that a failure while stopping still ends the program.
    void RunTimeStopping() { m_stoppedRunTime = true; }
    // After the upload's reply; only the first call counts.
    void Close();

private:
    const std::shared_ptr<CUploadQuitGate> m_gate;
    const std::function<void()> m_quit;
    bool m_stoppedRunTime = false;
    bool m_closed = false;
};

}  // namespace velmora::www
