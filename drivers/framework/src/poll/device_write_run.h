#pragma once
// Writing one tag: the write request, its repetitions and the read-back.
#include "framework/poll_device.h"

namespace velmora::drivers {

class CDeviceWriteRun {
public:
    explicit CDeviceWriteRun(CPollDevice& device) : m_device(device), m_io(device.Io()) {}

    // 1 when the write and its read-back succeeded, else 0.
    int Run(CPollTag& tag, const TagValue& value);

private:
    bool WriteOnce(const CRequestPdu& pdu);
    int ReadBack(CPollTag& tag, PacketParameters parameters);

    CPollDevice& m_device;
    CChannelIo& m_io;
};

}  // namespace velmora::drivers
