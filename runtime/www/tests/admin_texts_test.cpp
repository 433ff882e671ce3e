// The pure pieces of the administration replies: Base64, the client time
// texts, which frames a list shows and how they are written.
#include <gtest/gtest.h>

#include "admin/admin_texts.h"
#include "admin/base64_text.h"
#include "admin/frame_items.h"
#include "base64_decode.h"

namespace velmora::www::test {
namespace {

TEST(AdminTexts, Base64FollowsRfc4648) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
    std::string all;
    // 769 bytes are 256 whole groups of three and one byte over, so the encoding also ends in
    // padding. As 7 is odd, i * 7 runs through all 256 byte values before it repeats.
    for (int i = 0; i < 256 * 3 + 1; ++i) all += static_cast<char>(i * 7);
    const std::string encoded = Base64Encode(all);
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(encoded), all);
}

TEST(AdminTexts, ClientTimesLoseTheirTAndZ) {
    EXPECT_EQ(ClientTimeText("2024-02-29T13:04:05Z"), "2024-02-29 13:04:05");
    EXPECT_EQ(ClientTimeText("2024-02-29 13:04:05"), "2024-02-29 13:04:05");
    // Each T turns into a space and each Z is dropped wherever it stands, so four letters leave
    // two spaces.
    EXPECT_EQ(ClientTimeText("TZTZ"), "  ");
}

TEST(AdminTexts, TheFirstListedFrameIdKeepsToTheLastTenFrames) {
    struct Case {
        int64_t requested;
        int64_t next;
        int64_t first;
    };
    // With 25 as the next id the last ten frames are 15 to 24. A request below 15 or past 25 falls
    // back to 15; 25 itself is kept and lists nothing until a new frame comes.
    const Case cases[] = {
        {0, 3, 0},    {0, 25, 15},  {23, 25, 23}, {30, 25, 15}, {-1, 25, 15},
        {15, 25, 15}, {14, 25, 15}, {25, 25, 25}, {0, 0, 0},    {0, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstListedFrameId(c.requested, c.next), c.first) << c.requested << " of " << c.next;
    }
}

TEST(AdminTexts, FrameItemsCarryTheSlotsInIdOrder) {
    CFrameMonitor monitor;
    for (int i = 0; i < 25; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i);
        // Odd ids get a source name and even ids an empty one, so the two frames listed below show
        // both forms.
        monitor.AddDriverTx(i % 2 ? "P.C.D." : "", &byte, 1);
    }
    pugi::xml_document doc;
    pugi::xml_node list = doc.append_child("List");
    AddFrameItems(list, monitor.DriverFrames(), 23);
    std::vector<std::string> seen;
    for (pugi::xml_node item : list.children()) {
        seen.push_back(std::string(item.attribute("ActorID").value()) + "|" + item.attribute("Message").value() + "|" +
                       item.attribute("Source").value() + "|" + item.attribute("Severity").value());
    }
    // Starting at id 23 leaves two of the 25 frames. Their single bytes 23 and 24 appear in hex as
    // 17 and 18, each followed by a space.
    const std::vector<std::string> expected = {"23|17 |P.C.D.(TX) |23", "24|18 |(TX) |24"};
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace velmora::www::test
