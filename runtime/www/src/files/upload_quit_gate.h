#pragma once
// The uploads under way, so that the program ends only once every upload that
// stopped the runtime has sent its reply; an upload that comes after that is
// turned away.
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

}  // namespace velmora::www
