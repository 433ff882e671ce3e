/*
 * Sets up and destroys the reader-writer lock behind the gate.
 */
#include "frames/frame_gate.h"

namespace velmora {

CFrameGate::CFrameGate() {
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // With this kind a waiting lister holds back new adders. In return, a thread must not take the
    // shared side twice, or it can deadlock with that lister.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&m_lock, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

CFrameGate::~CFrameGate() { pthread_rwlock_destroy(&m_lock); }

}  // namespace velmora
