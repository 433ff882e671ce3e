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
    // Writes the text to stderr and hands it to the reporter, if any.
    void ReportError(const char* text) const;
};

}  // namespace slavekit
