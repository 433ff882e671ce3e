#include "xmlda/xml_text_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "web/reply_charge.h"

namespace velmora::www {
namespace {

// pugixml's raw output of a tree, the bytes the replies were always made of.
std::string PugiText(const pugi::xml_document& document) {
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.text;
}

// One item element as the replies write it: attributes, a text child and an
// empty child with an attribute.
std::string PugiItem(const std::string& value, const std::string& quality) {
    pugi::xml_document document;
    pugi::xml_node item = document.append_child("Items");
    item.append_attribute("ItemName").set_value(value.c_str());
    pugi::xml_node text = item.append_child("Value");
    text.append_attribute("xsi:type").set_value("xsd:string");
    if (!value.empty()) text.text().set(value.c_str());
    item.append_child("Quality").append_attribute("QualityField").set_value(quality.c_str());
    return PugiText(document);
}

std::string PugiItem(const std::string& value) { return PugiItem(value, value); }

// The same item through the writer; with plain texts, the fixed ones (the type
// and the quality) go through the writers that take them as they are, the
// value as the replies write it.
std::string WriterItem(const std::string& value, const std::string& quality, bool plainTexts) {
    std::string text;
    CXmlTextWriter writer(text);
    writer.Open("Items");
    writer.Attribute("ItemName", value);
    if (plainTexts) {
        writer.TextElementWithPlainAttribute("Value", "xsi:type", "xsd:string", value);
    } else {
        writer.Open("Value");
        writer.Attribute("xsi:type", "xsd:string");
        writer.Text(value);
        writer.Close();
    }
    if (plainTexts) {
        writer.PlainEmptyElement("Quality", "QualityField", quality);
    } else {
        writer.Open("Quality");
        writer.Attribute("QualityField", quality);
    }
    writer.CloseAll();
    return text;
}

std::string WriterItem(const std::string& value) { return WriterItem(value, value, false); }

TEST(XmlTextWriter, EveryByteAsPugixmlWritesIt) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string value = std::string("a") + static_cast<char>(byte) + "b";
        EXPECT_EQ(WriterItem(value), PugiItem(value)) << "byte " << byte;
        EXPECT_EQ(WriterItem(value, "good", true), PugiItem(value, "good")) << "byte " << byte;
    }
}

TEST(XmlTextWriter, TextsAsPugixmlWritesThem) {
    const std::vector<std::string> values = {
        "",
        "plain",
        "<&>\"'",
        "\t\r\n",
        "Grüße 温度 \xF0\x9F\x98\x80",
        "\xFF\xFE broken \xC3",
        std::string("cut\0here", 8),
        std::string("\0leading", 8),
        "&amp; already escaped",
        std::string(5000, '<'),
    };
    for (const std::string& value : values) {
        EXPECT_EQ(WriterItem(value), PugiItem(value)) << value;
        EXPECT_EQ(WriterItem(value, "good", true), PugiItem(value, "good")) << value;
    }
}

TEST(XmlTextWriter, EmptyAndNestedElements) {
    pugi::xml_document document;
    pugi::xml_node outer = document.append_child("soap:Body");
    outer.append_child("Empty");
    pugi::xml_node list = outer.append_child("RItemList");
    list.append_child("Items").append_child("ItemValue").append_attribute("ResultID").set_value("E_UNKNOWNITEMNAME");
    outer.append_child("Errors").append_attribute("ID").set_value("E_RANGE");

    std::string text;
    CXmlTextWriter writer(text);
    writer.Open("soap:Body");
    writer.Open("Empty");
    writer.Close();
    writer.Open("RItemList");
    writer.Open("Items");
    writer.PlainEmptyElement("ItemValue", "ResultID", "E_UNKNOWNITEMNAME");
    writer.Close();
    writer.Close();
    writer.Open("Errors");
    writer.AttributeIfNotEmpty("ID", "E_RANGE");
    writer.AttributeIfNotEmpty("Text", "");
    writer.CloseAll();
    EXPECT_EQ(text, PugiText(document));
}

TEST(XmlTextWriter, ALimitedTextThrowsOncePastItsLimit) {
    constexpr std::size_t kLimit = 64;
    // "<a>" and "</a>" around the text; escaping counts as it is written.
    const struct {
        std::string text;
        bool throws;
    } cases[] = {
        {std::string(kLimit - 7, 'x'), false},
        {std::string(kLimit - 6, 'x'), true},
        {std::string(14, '<'), false},  // 14 x "&lt;" is 56 bytes
        {std::string(15, '<'), true},
        {std::string(4 * kLimit, 'x'), true},
    };
    for (const auto& c : cases) {
        std::string text;
        const auto write = [&] {
            CXmlTextWriter writer(text, kLimit);
            writer.Open("a");
            writer.Text(c.text);
            writer.CloseAll();
        };
        if (c.throws) {
            EXPECT_THROW(write(), CReplyTooLarge) << c.text;
        } else {
            EXPECT_NO_THROW(write()) << c.text;
            EXPECT_LE(text.size(), kLimit);
        }
    }
}

TEST(XmlTextWriter, ManySmallWritesStopSoonAfterTheLimit) {
    constexpr std::size_t kLimit = 1024;
    std::string text;
    {
        CXmlTextWriter writer(text, kLimit);
        writer.Open("RItemList");
        EXPECT_THROW(
            for (int i = 0; i < 100000; ++i) writer.TextElementWithPlainAttribute("Value", "xsi:type", "xsd:int", "7"),
            CReplyTooLarge);
    }
    EXPECT_LT(text.size(), kLimit + 128) << "nothing was built on past the limit";
}

// The end of a writer's scope closes what is open even when the reply budget
// has no room left for the closing tags: a destructor never throws.
TEST(XmlTextWriter, ItsEndClosesTheElementsThoughTheReplyBudgetIsFull) {
    CByteBudget budget(0, 0);
    CByteShare share(budget, "10.0.0.1");
    for (const std::size_t bytes : {0u, 1u, 100u, 5000u, 100000u}) {
        std::string text;
        {
            std::optional<CReplyCharging> charging;
            CXmlTextWriter writer(text);
            writer.Open("a");
            writer.RawElement(std::string(bytes, 'x'));
            // The text's room is used up: the closing tag grows it.
            charging.emplace(share);
        }
        EXPECT_EQ(text, "<a>" + std::string(bytes, 'x') + "</a>") << bytes;
    }
}

// A text given room for the whole reply is written to its end without moving
// to a larger one: its growth is charged once, when the room was given.
TEST(XmlTextWriter, ARoomyTextIsFilledToItsCapacityBeforeItGrows) {
    CByteBudget budget(0, 0);
    CByteShare share(budget, "10.0.0.1");
    const std::string element = "<b>" + std::string(33, 'x') + "</b>";
    for (const std::size_t room : {4096u, 100000u, 1u << 20}) {
        std::string text;
        text.reserve(room);
        const std::size_t capacity = text.capacity();
        const CReplyCharging charging(share);
        CXmlTextWriter writer(text);
        EXPECT_NO_THROW({
            writer.Open("a");
            while (writer.Written() + element.size() + 8 <= capacity) writer.RawElement(element);
            writer.CloseAll();
        }) << room;
        EXPECT_EQ(text.capacity(), capacity) << room;
        EXPECT_GT(text.size() + element.size() + 8, capacity) << room;
    }
}

}  // namespace
}  // namespace velmora::www
