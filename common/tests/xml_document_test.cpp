/*
 * Tests the XML document class from both sides: files in several encodings are loaded, saved and
 * loaded again, and texts are parsed, searched, built and read back. The file tests work in a
 * directory that the fixture creates before each test and deletes after it. The others stay in
 * memory and pin down the cursor: a current element, a current child below it, and the moves
 * between levels. Refused input has to leave an error message and no tree.
 */
#include "common/xml_document.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, which the checks for the byte order mark depend on.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Widens each character to two bytes with a zero high byte, so the input must be ASCII: "K"
// becomes 4B 00 in little endian and 00 4B in big endian. The brace form makes a string of exactly
// two characters, zero included.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) {
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

class XmlFileTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velmora-xml-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(XmlFileTest, LoadsEveryEncodingAndKeepsNonAsciiText) {
    const std::string body = "<KVZ Name=\"Kessel Süd 温度\"><Vars/></KVZ>";
    // U+00FC and two CJK characters as UTF-16 code units, little and big endian.
    const std::string le = std::string("\xFF\xFE", 2) + Utf16("<KVZ Name=\"", false) + std::string("\xFC\0", 2) +
                           std::string("\x29\x6E\xA6\x5E", 4) + Utf16("\"/>", false);
    // The explicit lengths keep the zero bytes. Built from the literal alone, "\0\xFC" would end
    // at its first byte and give an empty string.
    const std::string be = std::string("\xFE\xFF", 2) + Utf16("<KVZ Name=\"", true) + std::string("\0\xFC", 2) +
                           std::string("\x6E\x29\x5E\xA6", 4) + Utf16("\"/>", true);
    // In the latin1 row the "d" is written as \x64 because a hex escape takes every hex digit that
    // follows it, so "\xFCd" would be read as one oversized escape.
    struct Case { const char* label; std::string bytes; std::string name; } cases[] = {
        {"utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, "Kessel Süd 温度"},
        {"utf8 bom", "\xEF\xBB\xBF" + body, "Kessel Süd 温度"},
        {"utf8 undeclared", body, "Kessel Süd 温度"},
        {"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><KVZ Name=\"S\xFC\x64\"/>", "Süd"},
        {"utf16 le", le, "ü温度"},
        {"utf16 be", be, "ü温度"},
    };
    for (const auto& c : cases) {
        const auto path = dir / "in.zvp";
        WriteBytes(path, c.bytes);
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(path)) << c.label << ": " << doc.LastError();
        ASSERT_TRUE(doc.FindElement("KVZ")) << c.label;
        EXPECT_EQ(doc.GetAttribute("Name"), c.name) << c.label;

        // Saved and loaded again, the text survives.
        const auto out = dir / "out.zvp";
        ASSERT_TRUE(doc.SaveFile(out)) << c.label;
        CXmlDocument again;
        // A second document reads the file, so the name can only come from the saved bytes and not
        // from the first tree.
        ASSERT_TRUE(again.LoadFile(out)) << c.label << ": " << again.LastError();
        ASSERT_TRUE(again.FindElement("KVZ"));
        EXPECT_EQ(again.GetAttribute("Name"), c.name) << c.label;
    }
}

TEST_F(XmlFileTest, SavingWritesTheDeclarationAndTheOptionalMark) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("KVZ"));
    doc.SetAttribute("Version", 3);
    const auto plain = dir / "plain.zvp";
    ASSERT_TRUE(doc.SaveFile(plain));
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test
    // that ignores the rest of the file.
    EXPECT_EQ(ReadBytes(plain).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    doc.SetUtf8Bom(true);
    const auto marked = dir / "marked.zvp";
    ASSERT_TRUE(doc.SaveFile(marked));
    EXPECT_EQ(ReadBytes(marked).rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
}

TEST_F(XmlFileTest, InvalidBytesAreAVisibleError) {
    const auto path = dir / "bad.zvp";
    // C3 opens a two-byte UTF-8 sequence and needs a second byte from 80 to BF. 28 is a plain "(",
    // so the sequence is broken.
    WriteBytes(path, "<KVZ Name=\"\xC3\x28\"/>");
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile(path));
    EXPECT_FALSE(doc.LastError().empty());
    EXPECT_FALSE(doc.LoadFile(dir / "missing.zvp"));
}

TEST(XmlDocument, MalformedTextAndDoctypesAreRefused) {
    // In order: a child that is never closed, a tag cut off in the middle, two root elements, a
    // DOCTYPE with an internal entity and one that names an external file. The last two are
    // refused as a whole, so no entity text reaches a tree.
    const char* refused[] = {
        "<KVZ><Driver></KVZ>",
        "<KVZ",
        "<a/><b/>",
        "<!DOCTYPE KVZ [<!ENTITY x \"boom\">]><KVZ>&x;</KVZ>",
        "<!DOCTYPE KVZ SYSTEM \"file:///etc/passwd\"><KVZ/>",
    };
    for (const char* text : refused) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetText(text)) << text;
        EXPECT_FALSE(doc.LastError().empty()) << text;
        EXPECT_FALSE(doc.FindElement("KVZ")) << "no partial tree for " << text;
    }
}

TEST(XmlDocument, CursorSearchesForwardOnlyAndFailureKeepsPosition) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<KVZ><Driver Name=\"a\"/><Vars/><Driver Name=\"b\"><Channel Name=\"c1\"/>"
                            "<Channel Name=\"c2\"/></Driver></KVZ>"));
    ASSERT_TRUE(doc.FindElement("KVZ"));
    ASSERT_TRUE(doc.IntoElement());
    // This search passes over driver "a", which puts it behind the cursor for the searches that
    // follow.
    ASSERT_TRUE(doc.FindElement("Vars"));
    EXPECT_FALSE(doc.FindElement("Missing"));
    EXPECT_EQ(doc.GetTagName(), "Vars");  // failure kept the position
    ASSERT_TRUE(doc.FindElement("Driver"));
    EXPECT_EQ(doc.GetAttribute("Name"), "b");  // driver "a" lies behind the cursor
    // A search starts after the current element, so driver "b" does not find itself again and the
    // earlier Vars is out of reach.
    EXPECT_FALSE(doc.FindElement("Driver"));
    EXPECT_FALSE(doc.FindElement("Vars"));

    // The child cursor moves on its own below the current element: two calls give c1 and c2, and
    // the third fails and stays on c2.
    ASSERT_TRUE(doc.FindChildElement("Channel"));
    EXPECT_EQ(doc.GetChildAttribute("Name"), "c1");
    ASSERT_TRUE(doc.FindChildElement("Channel"));
    EXPECT_EQ(doc.GetChildAttribute("Name"), "c2");
    EXPECT_FALSE(doc.FindChildElement("Channel"));
    EXPECT_EQ(doc.GetChildAttribute("Name"), "c2");

    // Into the driver: the current child becomes the current element; out again restores it.
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_EQ(doc.GetAttribute("Name"), "c2");
    ASSERT_TRUE(doc.OutOfElement());
    EXPECT_EQ(doc.GetAttribute("Name"), "b");
    EXPECT_EQ(doc.GetChildAttribute("Name"), "c2");

    // After a reset there is no current element. The getters answer with empty strings, and
    // IntoElement fails until a search has selected something.
    doc.ResetPosition();
    EXPECT_EQ(doc.GetTagName(), "");
    EXPECT_FALSE(doc.IntoElement());
    EXPECT_EQ(doc.GetAttribute("Name"), "");
}

TEST(XmlDocument, BuildsInWritingOrderWithEscapingAndAttributeOrder) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("KVZ"));
    // AddElement made KVZ the current element, so the attributes go to it without a search.
    doc.SetAttribute("Zeta", "1");
    doc.SetAttribute("Alpha", "<&\"'>");
    doc.SetAttribute("Zeta", 7);  // an existing attribute keeps its place
    ASSERT_TRUE(doc.IntoElement());
    // IntoElement came first, so this element is added inside KVZ. Without that step it would
    // stand beside the root.
    ASSERT_TRUE(doc.AddElement("JSs"));
    ASSERT_TRUE(doc.AddChildElement("JS", "if (a < b && c) {}"));
    // The child just added is the current child, so each name lands on its own JS element.
    doc.SetChildAttribute("Name", "s1");
    ASSERT_TRUE(doc.AddChildElement("JS", ""));
    doc.SetChildAttribute("Name", "s2");
    ASSERT_TRUE(doc.OutOfElement());
    const std::string text = doc.GetText();
    // Within double quotes only <, & and the double quote are escaped, while the apostrophe and >
    // stay as they are. Zeta still comes before Alpha, which shows that attributes are neither
    // sorted nor moved when overwritten.
    EXPECT_NE(text.find("<KVZ Zeta=\"7\" Alpha=\"&lt;&amp;&quot;'>\">"), std::string::npos) << text;

    CXmlDocument back;
    ASSERT_TRUE(back.SetText(text));
    ASSERT_TRUE(back.FindElement("KVZ"));
    EXPECT_EQ(back.GetAttribute("Alpha"), "<&\"'>");
    EXPECT_EQ(back.GetAttribute("Missing"), "");
    ASSERT_TRUE(back.IntoElement());
    ASSERT_TRUE(back.FindElement("JSs"));
    ASSERT_TRUE(back.FindChildElement("JS"));
    // The script text comes back with its < and && intact, so escaping on writing and unescaping
    // on reading cancel out.
    EXPECT_EQ(back.GetChildData(), "if (a < b && c) {}");
    ASSERT_TRUE(back.FindChildElement("JS"));
    EXPECT_EQ(back.GetChildAttribute("Name"), "s2");
    EXPECT_EQ(back.GetChildData(), "");
    // The current element is still JSs, because finding children does not move it. Only the text
    // read back is checked here, not what becomes of the two JS children.
    ASSERT_TRUE(back.SetData("x"));
    EXPECT_EQ(back.GetData(), "x");
}

TEST(XmlDocument, EmptyTextGivesAnEmptyDocument) {
    CXmlDocument doc;
    // Empty text is accepted and gives a document without a root, unlike the malformed texts
    // above.
    EXPECT_TRUE(doc.SetText(""));
    EXPECT_EQ(doc.GetText(), "");
    EXPECT_FALSE(doc.FindElement("KVZ"));
}

}  // namespace
}  // namespace velmora
