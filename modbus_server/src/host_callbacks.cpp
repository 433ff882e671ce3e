#include "host_callbacks.h"

#include <cstdio>

namespace slavekit {
namespace {

void Frame(const std::atomic<ModbusMessageNotifyProc>& callback, int direction,
           const uint8_t* bytes, size_t length) {
    if (ModbusMessageNotifyProc proc = callback.load(std::memory_order_acquire)) {
        proc(direction, bytes, static_cast<int>(length));
    }
}

}  // namespace

void CHostCallbacks::FrameReceived(const uint8_t* bytes, size_t length) const {
    Frame(message, SLAVEKIT_FRAME_RECEIVED, bytes, length);
}

void CHostCallbacks::FrameSent(const uint8_t* bytes, size_t length) const {
    Frame(message, SLAVEKIT_FRAME_SENT, bytes, length);
}

void CHostCallbacks::ReportError(const char* text) const {
    // Once only: a host that reports it usually writes its log to the same place.
    if (SlaveKitErrorReporterProc proc = error.load(std::memory_order_acquire)) {
        proc(text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

}  // namespace slavekit
