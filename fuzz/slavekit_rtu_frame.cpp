// The bytes on a Modbus RTU line as the server reads them: eight at first, then
// one at a time, each read followed by a scan for a whole frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "request_frames.h"
#include "rtu_frame.h"
#include "support/fuzz_check.h"
#include "support/slave_units.h"

using namespace slavekit;

namespace {

constexpr size_t kFirstRead = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::fuzz::SlaveUnits& units = velmora::fuzz::SharedSlaveUnits();
    const auto isLocal = [&units](uint8_t unitId) { return units.devices.FindByUnit(unitId) != nullptr; };
    std::array<uint8_t, 4096> buffer;
    std::array<uint8_t, kMaxRtuReply> reply;
    size_t n = 0;
    size_t offset = 0;
    while (offset < size) {
        const size_t take = std::min(n == 0 ? kFirstRead : 1, size - offset);
        std::copy_n(data + offset, take, buffer.begin() + n);
        offset += take;
        n += take;
        const RtuScanResult scan = ScanRtuBuffer(buffer.data(), n, isLocal);
        FUZZ_CHECK(n <= kRtuFrameLimit);
        if (scan.action == RtuScan::kDrop) {
            FUZZ_CHECK(scan.length <= n);
            n = 0;  // the port is purged
            continue;
        }
        if (scan.action == RtuScan::kRequest) {
            FUZZ_CHECK(scan.length >= 5 && scan.length <= n);
            // A copy of exactly the frame, so that a read past it is caught.
            const std::vector<uint8_t> frame(buffer.begin(), buffer.begin() + scan.length);
            const size_t replyLength = AnswerRtuRequest(units.handler, frame.data(), frame.size(), reply);
            if (replyLength > 0) {
                FUZZ_CHECK(replyLength >= 5 && replyLength <= kMaxRtuReply);
                FUZZ_CHECK(HasValidCrc(frame.data(), frame.size()));  // a corrupted frame is never answered
                FUZZ_CHECK(reply[0] == frame[0] && HasValidCrc(reply.data(), replyLength));
            }
            std::copy(buffer.begin() + scan.length, buffer.begin() + n, buffer.begin());
            n -= scan.length;
        }
    }
    return 0;
}
