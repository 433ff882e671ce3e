#pragma once
// The host's notification callbacks, shared by every server. Always called
// outside the library lock.
#include <atomic>
#include <cstddef>
#include <string_view>

#include "slavekit/slavekit.h"

namespace slavekit {

class CHostCallbacks {
public:
    std::atomic<ModbusReadNotifyProc> read{nullptr};
    std::atomic<ModbusWriteNotifyProc> write{nullptr};
    std::atomic<ModbusMessageNotifyProc> message{nullptr};
    std::atomic<SlaveKitErrorReporterProc> error{nullptr};

    void FrameReceived(const uint8_t* bytes, size_t length) const;
    void FrameSent(const uint8_t* bytes, size_t length) const;
    // Hands the text to the reporter, or writes it to stderr when there is none.
    void ReportError(const char* text) const;
};

}  // namespace slavekit
