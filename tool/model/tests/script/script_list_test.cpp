/*
 * Checks how a script list is written to and read from the project's XML. Two helpers build a
 * small KVZ document around the list's own JSs element and place the cursor where the list expects
 * it. The tests compare the exact text written, send it back through a second list, and then read
 * irregular input to fix what is skipped, defaulted or kept.
 */
#include "script/script_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/xml_document.h"

namespace velmora::tool {
namespace {

// The list read from the content of a root element, positioned as the
// project reader leaves it.
bool Load(CScriptList& list, const std::string& content) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetText("<KVZ>" + content + "</KVZ>"));
    EXPECT_TRUE(doc.FindElement("KVZ"));
    doc.IntoElement();
    return list.LoadXml(doc);
}

// The cursor is left on Vars, inside KVZ, before saving, and the list writes its JSs element after
// it as a sibling.
std::string Saved(CScriptList& list) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetText("<KVZ><Vars/></KVZ>"));
    doc.FindElement("KVZ");
    doc.IntoElement();
    doc.FindElement("Vars");
    EXPECT_TRUE(list.SaveXml(doc));
    return doc.GetText();
}

TEST(ScriptList, WritesEveryAttributeInOrderAndTheTextAsContent) {
    CScriptList list;
    auto item = std::make_unique<CScriptItem>();
    item->JSName = "Copy";
    item->Description = "a < b & \"c\"";
    item->Interval = 250;
    item->ExecuteType = kScriptAtTime;
    item->TagName = "D1.C1.Dev1.T1";
    item->AtTime = "08:30:00";
    // The spaces before the newline and at the end are dropped on the way to the file, while the
    // newline itself stays.
    item->Script = "   \nif (a < b && c) x();  ";
    list.AddItem(std::move(item));
    // An item with nothing set shows the defaults: the name JS1, an interval of 1000, and an empty
    // js element.
    list.AddItem(std::make_unique<CScriptItem>());

    EXPECT_EQ(Saved(list),
              "<KVZ><Vars/><JSs><script JSName=\"Copy\" Description=\"a &lt; b &amp; &quot;c&quot;\" Interval=\"250\" "
              "ExecuteType=\"2\" TagName=\"D1.C1.Dev1.T1\" AtTime=\"08:30:00\"><js>\nif (a &lt; b &amp;&amp; c) x();</js>"
              "</script><script JSName=\"JS1\" Description=\"\" Interval=\"1000\" ExecuteType=\"0\" TagName=\"\" "
              "AtTime=\"\"><js/></script></JSs></KVZ>");
    // The item in the list holds the trimmed text too, so memory and file agree after a save.
    EXPECT_EQ(list.GetAt(0)->Script, "\nif (a < b && c) x();");
}

TEST(ScriptList, ReadsBackWhatItWrote) {
    CScriptList written;
    auto item = std::make_unique<CScriptItem>();
    item->JSName = "S";
    item->ExecuteType = kScriptChange;
    item->TagName = "V1";
    item->Script = "a = \"<x>\";\nb = 1;";
    written.AddItem(std::move(item));
    CScriptList read;
    const std::string text = Saved(written);
    // Load adds the KVZ tags itself, so they are cut off here: 5 characters in front and 6 behind,
    // 11 in all.
    ASSERT_TRUE(Load(read, text.substr(5, text.size() - 11)));
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_EQ(read.GetAt(0)->JSName, "S");
    EXPECT_EQ(read.GetAt(0)->ExecuteType, kScriptChange);
    EXPECT_EQ(read.GetAt(0)->TagName, "V1");
    EXPECT_EQ(read.GetAt(0)->Script, "a = \"<x>\";\nb = 1;");
}

TEST(ScriptList, ReadingFollowsTheFileAndKeepsWhatIsThere) {
    CScriptList list;
    // Without a JSs element the load reports false and adds nothing.
    EXPECT_FALSE(Load(list, "<Vars/>"));
    EXPECT_EQ(list.GetCount(), 0u);

    list.AddItem(std::make_unique<CScriptItem>());
    // Loading appends to the item already there, so 1 + 2 = 3. The foreign element is skipped and
    // the repeated name A is kept. The interval "x" reads as 0, "20ms" reads as its leading number
    // 20, and only the first js element supplies the text.
    EXPECT_TRUE(Load(list, R"(<Vars/><JSs><script JSName="A" Interval="x"/><other/>)"
                           R"(<script JSName="A" Interval="20ms"><js>one</js><js>two</js></script></JSs>)"));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetAt(1)->JSName, "A");
    EXPECT_EQ(list.GetAt(1)->Interval, 0);
    EXPECT_EQ(list.GetAt(1)->Script, "");
    EXPECT_EQ(list.GetAt(2)->JSName, "A");
    EXPECT_EQ(list.GetAt(2)->Interval, 20);
    EXPECT_EQ(list.GetAt(2)->Script, "one");

    // Only the item pointed to goes, although another has the same name. A null pointer is refused
    // and leaves the count at 2.
    EXPECT_TRUE(list.RemoveAndDelete(list.GetAt(1)));
    EXPECT_FALSE(list.RemoveAndDelete(nullptr));
    EXPECT_EQ(list.GetCount(), 2u);
}

}  // namespace
}  // namespace velmora::tool
