#pragma once
// The gate of a frame ring. Threads that add frames pass it together (shared);
// a thread that lists the frames closes it (alone), which waits for the adders
// inside to finish and holds back new ones while it copies the ring. A lister
// that waits is served before adders that come after it, so a flood of frames
// cannot keep it out.
#include <pthread.h>

namespace velmora {

class CFrameGate {
public:
    CFrameGate();
    ~CFrameGate();
    CFrameGate(const CFrameGate&) = delete;
    CFrameGate& operator=(const CFrameGate&) = delete;

    void lock_shared() { pthread_rwlock_rdlock(&m_lock); }
    void unlock_shared() { pthread_rwlock_unlock(&m_lock); }
    void lock() { pthread_rwlock_wrlock(&m_lock); }
    void unlock() { pthread_rwlock_unlock(&m_lock); }

private:
    pthread_rwlock_t m_lock;
};

}  // namespace velmora
