// The bytes a web client sends before its request runs: the head, its target,
// and a body sent in chunks, fed whole and in two pieces. What is taken stays
// within what was given, and a split never changes the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fuzz_check.h"
#include "web/chunked_body.h"
#include "web/request_head.h"
#include "web/request_target.h"

using namespace velmora::www;

namespace {

void ReadHead(std::string_view bytes) {
    RequestHead head;
    std::size_t used = 0;
    if (ParseRequestHead(bytes, head, used) != HeadParse::kDone) return;
    FUZZ_CHECK(used <= bytes.size());
    FUZZ_CHECK(head.headers.size() <= kMostHeaders);
    (void)head.KeepsAlive();
    (void)head.Count("Content-Length");
    if (const auto target = SplitRequestTarget(head.target)) {
        FUZZ_CHECK(!target->path.empty() && target->path.front() == '/');
        FUZZ_CHECK(target->path.find("/../") == std::string::npos);
    }
}

void ReadChunks(std::string_view bytes) {
    CChunkedBody whole;
    std::string wholeBody;
    std::size_t taken = 0;
    const CChunkedBody::State state = whole.Feed(bytes, wholeBody, taken);
    FUZZ_CHECK(taken <= bytes.size());
    FUZZ_CHECK(wholeBody.size() <= taken);
    if (state == CChunkedBody::State::kBad) return;
    // The same bytes in two pieces give the same body.
    CChunkedBody split;
    std::string splitBody;
    const std::size_t half = bytes.size() / 2;
    std::size_t first = 0;
    CChunkedBody::State splitState = split.Feed(bytes.substr(0, half), splitBody, first);
    std::size_t second = 0;
    if (splitState == CChunkedBody::State::kMore) splitState = split.Feed(bytes.substr(half), splitBody, second);
    FUZZ_CHECK(splitState == state);
    FUZZ_CHECK(splitBody == wholeBody);
    FUZZ_CHECK(first + second == taken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadHead(bytes);
    ReadChunks(bytes);
    return 0;
}
