// A runtime's or gateway's HTTP reply to one of the tool's SOAP calls, taken
// apart as its bytes arrive in slices of varying size, then the peer closes.
//
// Input: capacity step and slice size, then the reply bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/fuzz_check.h"
#include "transport/reply_reader.h"

using namespace velmora::client;

namespace {

constexpr size_t kSettingBytes = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSettingBytes) return 0;
    const size_t capacity = 64 + 64 * size_t{data[0]};
    const size_t slice = 1 + data[1] % 64;
    const std::string_view reply(reinterpret_cast<const char*>(data + kSettingBytes), size - kSettingBytes);

    CReplyReader reader(capacity);
    for (size_t at = 0; at < reply.size() && reader.CurrentState() == CReplyReader::State::kNeedMore; at += slice) {
        reader.Feed(reply.substr(at, std::min(slice, reply.size() - at)));
    }
    if (reader.CurrentState() == CReplyReader::State::kNeedMore) reader.PeerClosed();
    const CReplyReader::State state = reader.CurrentState();
    FUZZ_CHECK(state != CReplyReader::State::kNeedMore);
    FUZZ_CHECK((state == CReplyReader::State::kFailed) == (reader.Failure() != SoapResult::kOk));
    // Never more than the capacity, and never more than arrived.
    FUZZ_CHECK(reader.Body().size() <= std::min(capacity, reply.size()));
    return 0;
}
