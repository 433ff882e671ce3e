/*
 * Feeds raw HTTP replies to a CReplyReader and compares the state, failure and body it ends in
 * with a table of expectations. Each row goes through Check, which replays the reply in three
 * piece sizes against a fresh reader and then, if the row asks for it, reports the close of the
 * connection. The first test covers how the end of a body is found and which replies are
 * malformed. The second uses small capacities to show when a reply is refused as too large. No
 * sockets are involved, so a failure here points at the parsing alone.
 */
#include "transport/reply_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::client {
namespace {

using State = CReplyReader::State;

// One reply with the outcome expected after the last byte or the close. The failure is kOk
// whenever the reader has not failed, so also while it still needs more bytes. Rows that end in
// kFailed expect an empty body, even if some body bytes had arrived before the failure.
struct Case {
    const char* name;
    std::string reply;
    bool peerCloses;  // the peer closes after the bytes
    State state;
    SoapResult failure;
    std::string body;
};

// Feeds the reply whole, then byte by byte: the framing must not depend on how it arrives.
void Check(const Case& c, std::size_t capacity) {
    // For an empty reply the first piece size is 0, but the loop below then has nothing to feed
    // and never gets to step by it.
    for (const std::size_t piece : {c.reply.size(), std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
        CReplyReader reader(capacity);
        // Feeding stops as soon as the reader reaches a verdict. In the row whose body is "a"
        // followed by a stray "b", the single-byte run therefore never delivers the "b"; the whole
        // reply and the pieces of 7 deliver both in one call.
        for (std::size_t i = 0; i < c.reply.size() && reader.CurrentState() == State::kNeedMore; i += piece) {
            reader.Feed(std::string_view(c.reply).substr(i, piece));
        }
        // The close is reported even if the reader has finished already. The row with status 404
        // must still show kHttpStatus afterwards, not the kBadReply of a reply cut short.
        if (c.peerCloses) reader.PeerClosed();
        EXPECT_EQ(reader.CurrentState(), c.state);
        EXPECT_EQ(reader.Failure(), c.failure);
        EXPECT_EQ(reader.Body(), c.body);
    }
}

// A body ends by chunks, by length or by the close, in that order of preference. The same "<a/>"
// without a length is complete once the peer closes but still kNeedMore before that, with the
// bytes so far already readable through Body().
TEST(ReplyReader, FramesBodiesByLengthChunksOrClose) {
    const std::string body120(120, 'x');
    // Chunk sizes are hexadecimal: 1a2 is 256 + 160 + 2 = 418 bytes, so a reader that took the
    // size as decimal would fail this row.
    const std::string body418(0x1a2, 'y');
    const Case cases[] = {
        {"length, complete before any close", "HTTP/1.1 200 OK\r\nContent-Length: 120\r\n\r\n" + body120, false,
         State::kComplete, SoapResult::kOk, body120},
        {"length 0 is an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::kComplete,
         SoapResult::kOk, ""},
        {"header names in any letter case", "HTTP/1.0 200 OK\r\ncontent-length:  3 \r\n\r\nabc", false,
         State::kComplete, SoapResult::kOk, "abc"},
        {"no length: the close ends the body", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<a/>", true,
         State::kComplete, SoapResult::kOk, "<a/>"},
        {"no length and no close yet", "HTTP/1.1 200 OK\r\n\r\n<a/>", false, State::kNeedMore, SoapResult::kOk,
         "<a/>"},
        {"one chunk of 1a2", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a2\r\n" + body418 + "\r\n0\r\n\r\n",
         false, State::kComplete, SoapResult::kOk, body418},
        {"chunks with extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3;x=1\r\n<a>\r\n4\r\n</a>\r\n0\r\nX-T: 1\r\n\r\n", false,
         State::kComplete, SoapResult::kOk, "<a></a>"},
        {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n",
         false, State::kComplete, SoapResult::kOk, "z"},
        {"status 500 with a fault", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nfault", false,
         State::kFailed, SoapResult::kHttpStatus, ""},
        {"status 404", "HTTP/1.1 404 Not Found\r\n\r\n", true, State::kFailed, SoapResult::kHttpStatus, ""},
        {"no status line", "<?xml version=\"1.0\"?><a/>\r\n\r\n", true, State::kFailed, SoapResult::kBadReply, ""},
        {"closed without a byte", "", true, State::kFailed, SoapResult::kBadReply, ""},
        {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Len", true, State::kFailed, SoapResult::kBadReply, ""},
        {"body cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, State::kFailed,
         SoapResult::kBadReply, ""},
        {"bytes after the length are not the body", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nab", false,
         State::kComplete, SoapResult::kOk, "a"},
        {"length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\na", false, State::kFailed,
         SoapResult::kBadReply, ""},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\na", false,
         State::kFailed, SoapResult::kBadReply, ""},
        {"chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         State::kFailed, SoapResult::kBadReply, ""},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false,
         State::kFailed, SoapResult::kBadReply, ""},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, State::kFailed,
         SoapResult::kBadReply, ""},
    };
    // 4096 is more than the longest reply in the table, so the size limit plays no part in these
    // results.
    for (const Case& c : cases) Check(c, 4096);
}

TEST(ReplyReader, RepliesOverTheCapacityAreRefusedWithoutBeingKept) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    // An announced size is refused when it is read, before any body byte arrives. Twelve hex
    // digits f still fit a 64-bit number and count as too large; twenty-five do not, and count as
    // a malformed reply instead.
    const Case cases[] = {
        {"announced length over the capacity", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false,
         State::kFailed, SoapResult::kReplyTooLarge, ""},
        {"stream without length over the capacity", "HTTP/1.1 200 OK\r\n\r\n" + std::string(300, 'a'), false,
         State::kFailed, SoapResult::kReplyTooLarge, ""},
        {"chunk size over the capacity", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffff\r\n",
         false, State::kFailed, SoapResult::kReplyTooLarge, ""},
        {"chunk size too big for any number",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffffffffff\r\n", false, State::kFailed,
         SoapResult::kBadReply, ""},
        {"endless head", "HTTP/1.1 200 OK\r\nX: " + std::string(300, 'h'), false, State::kFailed,
         SoapResult::kReplyTooLarge, ""},
    };
    for (const Case& c : cases) Check(c, 256);

    // Exactly the capacity is still a reply.
    const std::string exact = head + std::string(100, 'b');
    // The capacity covers the head as well as the body: 40 bytes of head and 100 of body just fit
    // in 140.
    Check({"exactly the capacity", exact, false, State::kComplete, SoapResult::kOk, std::string(100, 'b')},
          exact.size());
    // With 139 the reply is refused, although its body of 100 bytes alone would fit.
    Check({"one byte over", exact, false, State::kFailed, SoapResult::kReplyTooLarge, ""}, exact.size() - 1);
}

}  // namespace
}  // namespace velmora::client
