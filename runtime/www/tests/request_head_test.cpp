// Request heads and chunked bodies as they arrive, whole or in pieces, and
// the malformed ones that are refused.
#include <gtest/gtest.h>

#include "web/chunked_body.h"
#include "web/request_head.h"

namespace velmora::www::test {
namespace {

TEST(RequestHeadTest, HeadsAreReadWholeOrRefused) {
    // The second row shows what is tolerated: an empty line before the request line, and lines
    // that end in a bare line feed. A lone carriage return inside a value or a folded header line
    // is refused instead.
    const struct {
        std::string bytes;
        HeadParse result;
        const char* method;
        const char* target;
        std::size_t headers;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\nBODY", HeadParse::kDone, "GET", "/", 1},
        {"\r\nPOST /soap?x HTTP/1.0\nContent-Length:  3 \n\n", HeadParse::kDone, "POST", "/soap?x", 1},
        {"GET / HTTP/1.1\r\nHost: a\r\n", HeadParse::kIncomplete, "", "", 0},
        {"GET / HTTP/1.1\r\nHost", HeadParse::kIncomplete, "", "", 0},
        {"GET / HTTP/2.0\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"GET /a b HTTP/1.1\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"G(T / HTTP/1.1\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"GET / HTTP/1.1\r\nNoColon\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"GET / HTTP/1.1\r\nX: a\rb\r\n\r\n", HeadParse::kBad, "", "", 0},
        {"GET / HTTP/1.1\r\nX: " + std::string(kMostHeadBytes, 'a'), HeadParse::kTooLarge, "", "", 0},
        {"GET / HTTP/1.1\r\n" + [] {
             std::string many;
             // Counts from 0 up to and including kMostHeaders, which gives one header more than
             // allowed.
             for (std::size_t i = 0; i <= kMostHeaders; ++i) many += "X" + std::to_string(i) + ": y\r\n";
             return many;
         }() + "\r\n",
         HeadParse::kTooLarge, "", "", 0},
    };
    for (const auto& c : cases) {
        RequestHead head;
        std::size_t used = 0;
        ASSERT_EQ(ParseRequestHead(c.bytes, head, used), c.result) << c.bytes.substr(0, 80);
        // Rows that do not end in kDone carry empty texts and 0 as fillers, so they are not
        // compared.
        if (c.result != HeadParse::kDone) continue;
        EXPECT_EQ(head.method, c.method);
        EXPECT_EQ(head.target, c.target);
        EXPECT_EQ(head.headers.size(), c.headers);
        // The used count has to end just behind the empty line: BODY stays for the caller, and in
        // the row without a body the whole text is used up.
        EXPECT_EQ(c.bytes.substr(used), c.bytes.find("BODY") == std::string::npos ? "" : "BODY");
    }
}

TEST(RequestHeadTest, HeadersAreFoundInAnyCaseAndDecideKeepAlive) {
    // HTTP/1.1 keeps the connection unless told to close, and HTTP/1.0 closes it unless told to
    // keep it. Names and values match in any letter case.
    const struct {
        const char* bytes;
        bool keepsAlive;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nconnection: Close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        RequestHead head;
        std::size_t used = 0;
        ASSERT_EQ(ParseRequestHead(c.bytes, head, used), HeadParse::kDone);
        EXPECT_EQ(head.KeepsAlive(), c.keepsAlive) << c.bytes;
    }
    // Two headers that contradict each other do not make the head bad. Both are kept and Header()
    // gives the first, so a caller has to ask Count() to notice the second.
    RequestHead head;
    std::size_t used = 0;
    ASSERT_EQ(ParseRequestHead("POST / HTTP/1.1\r\ncontent-length: 1\r\nContent-Length: 2\r\n\r\n", head, used),
              HeadParse::kDone);
    EXPECT_EQ(head.Count("CONTENT-LENGTH"), 2);
    EXPECT_EQ(head.Header("Content-Length"), "1");
}

TEST(ChunkedBodyTest, ChunksAreJoinedAcrossAnySplitAndBrokenOnesRefused) {
    // Sizes are hexadecimal: E is 14 bytes, which include the two line breaks before "chunks.", so
    // those are data and not chunk ends. The extension and the trailer are read past and do not
    // reach the body.
    const std::string sent = "4;ext=1\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: x\r\n\r\nNEXT";
    // Every split point of the bytes gives the same body and leaves what follows.
    for (std::size_t split = 0; split <= sent.size(); ++split) {
        CChunkedBody chunks;
        std::string body;
        std::size_t taken = 0;
        std::size_t total = 0;
        // Each call reports only the bytes it took itself, so the two counts are added to find
        // where the body ended.
        CChunkedBody::State state = chunks.Feed(std::string_view(sent).substr(0, split), body, taken);
        total += taken;
        // Once the split falls at or behind the start of NEXT, the first piece already completes
        // the body, and feeding the rest would hand over bytes that belong to what follows.
        if (state == CChunkedBody::State::kMore) {
            state = chunks.Feed(std::string_view(sent).substr(split), body, taken);
            total += taken;
        }
        ASSERT_EQ(state, CChunkedBody::State::kDone) << split;
        EXPECT_EQ(body, "Wikipedia in\r\n\r\nchunks.") << split;
        EXPECT_EQ(sent.substr(total), "NEXT") << split;
    }
    // In turn: a size that is no hexadecimal number, data not followed by a line break, a size
    // beyond 64 bits, and endless digits without a line end. The last has to be refused at once,
    // not answered with kMore.
    for (const std::string& bad : {std::string("x\r\n"), std::string("4\r\nWikiX\r\n"), std::string("ffffffffffffffffff\r\n"),
                                   std::string(5000, '1')}) {
        CChunkedBody chunks;
        std::string body;
        std::size_t taken = 0;
        EXPECT_EQ(chunks.Feed(bad, body, taken), CChunkedBody::State::kBad) << bad.substr(0, 20);
    }
}

}  // namespace
}  // namespace velmora::www::test
