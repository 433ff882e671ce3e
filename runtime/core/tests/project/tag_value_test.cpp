/*
 * Pins down how a tagged value is copied, compared, read as text or number, and filled from a
 * double or an integer, and how type codes map to names. Small builders make plain values that own
 * nothing, while OwnedTagValue holds the targets whose text is allocated by the calls under test.
 * Many checks read the raw 64 bits instead of the typed field, so stray upper bytes show up too.
 * The two setters differ on purpose: numbers from a double saturate at the type's limits, numbers
 * from an integer wrap to its width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "project/tag_value.h"
#include "project/type_names.h"
#include "project/value_convert.h"

namespace velmora {
namespace {

TagValue Make(uint16_t type, uint64_t raw = 0) {
    TagValue value{};
    value.type = type;
    value.value.raw = raw;
    return value;
}

TagValue MakeFloat(float f) {
    TagValue value = Make(kTypeFloat);
    value.value.floatValue = f;
    return value;
}

TagValue MakeDouble(double d) {
    TagValue value = Make(kTypeDouble);
    value.value.doubleValue = d;
    return value;
}

// Points at the caller's text without copying it, so the text must outlive the value and the value
// must not be handed to anything that frees it. The const_cast only satisfies the field's type.
TagValue Borrowed(const char* text) {
    TagValue value = Make(kTypeString);
    value.value.text = const_cast<char*>(text);
    return value;
}

TEST(TagValueCopy, NumbersCopyTypeAndBitsAndReleaseAnEarlierText) {
    for (uint16_t type : {kTypeBoolean, kTypeWord, kTypeShort, kTypeDWord, kTypeLong, kTypeFloat, kTypeDouble}) {
        OwnedTagValue target;
        // Gives the target a text first, so that the copy has to replace a string with a number.
        SetTagValueText(target.Get(), "earlier text");
        // Every byte differs, so a lost or swapped byte is noticed. All 64 bits must arrive even
        // for narrow types such as Boolean.
        const TagValue source = Make(type, 0x0102030405060708ull);
        CopyTagValue(target.Get(), source);
        EXPECT_EQ(target.Get().type, type);
        EXPECT_EQ(target.Get().value.raw, source.value.raw) << "type " << type;
    }
}

TEST(TagValueCopy, StringIsDuplicatedAndNoTextStaysNoText) {
    char text[] = "pump";
    OwnedTagValue target;
    CopyTagValue(target.Get(), Borrowed(text));
    ASSERT_NE(target.Get().value.text, text);
    // Changing the source after the copy shows that the target has its own characters.
    text[0] = 'd';
    EXPECT_EQ(TagValueText(target.Get()), "pump");

    // The target still holds "pump" here, so a null source must clear it and not leave the old
    // text or an empty string.
    CopyTagValue(target.Get(), Borrowed(nullptr));
    EXPECT_EQ(target.Get().value.text, nullptr);

    OwnedTagValue self;
    SetTagValueText(self.Get(), "same");
    // Copying a value onto itself must not release the text before it has been duplicated.
    CopyTagValue(self.Get(), self.Get());
    EXPECT_EQ(TagValueText(self.Get()), "same");
}

TEST(TagValueCopy, OtherCodesCopyOnlyTheType) {
    OwnedTagValue target(kTypeWord);
    target.Get().value.word = 7;
    // Neither the old 7 nor the source's 99 survives: the type changes and the raw bits end up
    // zero.
    CopyTagValue(target.Get(), Make(kTypeTime, 99));
    EXPECT_EQ(target.Get().type, kTypeTime);
    EXPECT_EQ(target.Get().value.raw, 0u);
}

TEST(TagValueEquals, ComparesByTypeAndValue) {
    struct Case {
        TagValue a;
        TagValue b;
        bool equal;
    };
    // Equality is not reflexive: strings without text, None, Time and unknown codes such as 42
    // compare unequal even to an identical value. Equal bits under different types, Word 5 and
    // Short 5, are unequal too.
    const Case cases[] = {
        {Make(kTypeWord, 5), Make(kTypeShort, 5), false},
        {Make(kTypeBoolean, 1), Make(kTypeBoolean, 1), true},
        {Make(kTypeDWord, 0x12345678), Make(kTypeDWord, 0x12345679), false},
        {Make(kTypeLong, 0xFFFFFFFF), Make(kTypeLong, 0xFFFFFFFF), true},
        {Borrowed("a"), Borrowed("a"), true},
        {Borrowed("a"), Borrowed("b"), false},
        {Borrowed(nullptr), Borrowed(nullptr), false},
        {Borrowed(nullptr), Borrowed(""), false},
        {Make(kTypeNone), Make(kTypeNone), false},
        {Make(kTypeTime), Make(kTypeTime), false},
        {Make(42), Make(42), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(TagValuesEqual(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
        // The swapped call checks that the order of the operands does not matter.
        EXPECT_EQ(TagValuesEqual(cases[i].b, cases[i].a), cases[i].equal) << "case " << i;
    }
}

// Floating-point values are equal only bit for bit: a change below 1e-6 is a
// change, negative zero differs from zero, and a NaN equals only the same NaN.
TEST(TagValueEquals, EveryChangeOfAFloatOrDoubleCounts) {
    const float floatNan = std::numeric_limits<float>::quiet_NaN();
    const double doubleNan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TagValue a, b;
        bool equal;
    };
    // The == operator would fail here both ways: it holds -0.0 equal to 0.0 and a NaN unequal to
    // itself. Negating a NaN flips its sign bit, which is enough to make it another NaN.
    const Case cases[] = {
        {"float tiny vs zero", MakeFloat(1e-7f), MakeFloat(0.0f), false},
        {"float below 1e-6", MakeFloat(2.5e-6f), MakeFloat(2.0e-6f), false},
        {"float next to 1", MakeFloat(1.0f), MakeFloat(std::nextafter(1.0f, 2.0f)), false},
        {"float same tiny", MakeFloat(3e-7f), MakeFloat(3e-7f), true},
        {"float zero", MakeFloat(0.0f), MakeFloat(0.0f), true},
        {"float negative zero", MakeFloat(-0.0f), MakeFloat(0.0f), false},
        {"float same NaN", MakeFloat(floatNan), MakeFloat(floatNan), true},
        {"float other NaN", MakeFloat(floatNan), MakeFloat(-floatNan), false},
        {"float NaN vs zero", MakeFloat(floatNan), MakeFloat(0.0f), false},
        {"double tiny vs zero", MakeDouble(5e-7), MakeDouble(0.0), false},
        {"double below 1e-6", MakeDouble(100.0), MakeDouble(100.0 + 9e-7), false},
        {"double same", MakeDouble(-2.5e-300), MakeDouble(-2.5e-300), true},
        {"double zero", MakeDouble(0.0), MakeDouble(0.0), true},
        {"double negative zero", MakeDouble(-0.0), MakeDouble(0.0), false},
        {"double same NaN", MakeDouble(doubleNan), MakeDouble(doubleNan), true},
        {"double other NaN", MakeDouble(doubleNan), MakeDouble(-doubleNan), false},
        {"double infinity", MakeDouble(HUGE_VAL), MakeDouble(HUGE_VAL), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TagValuesEqual(c.a, c.b), c.equal) << c.name;
        EXPECT_EQ(TagValuesEqual(c.b, c.a), c.equal) << c.name;
    }
}

TEST(TagValueText, StringWithoutTextReadsEmpty) {
    EXPECT_EQ(TagValueText(Borrowed(nullptr)), "");
    // The type must be checked before the text field is read, or the number 65 would be taken for
    // a pointer.
    EXPECT_EQ(TagValueText(Make(kTypeWord, 65)), "");
    EXPECT_EQ(ValueAsDouble(Borrowed(nullptr)), 0.0);
    // Leading space is skipped and reading stops at the first character that cannot belong to the
    // number.
    EXPECT_EQ(ValueAsDouble(Borrowed(" 12.5kg")), 12.5);
}

// In C++ a cast from NaN or from a double beyond the target's range is undefined, so those cases
// have to be sorted out before the cast. Fractions are cut toward zero.
TEST(DoubleToInteger, NanGivesZeroAndOutOfRangeSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(DoubleToInteger<int32_t>(NAN), 0);
    EXPECT_EQ(DoubleToInteger<uint16_t>(NAN), 0);
    EXPECT_EQ(DoubleToInteger<int32_t>(3.9), 3);
    EXPECT_EQ(DoubleToInteger<int32_t>(-3.9), -3);
    EXPECT_EQ(DoubleToInteger<int32_t>(1e20), INT32_MAX);
    EXPECT_EQ(DoubleToInteger<int32_t>(-1e20), INT32_MIN);
    // This lies above INT32_MAX but truncates to it, so cutting and saturating agree; the next
    // line does the same at the lower end.
    EXPECT_EQ(DoubleToInteger<int32_t>(2147483647.5), INT32_MAX);
    EXPECT_EQ(DoubleToInteger<int32_t>(-2147483648.9), INT32_MIN);
    EXPECT_EQ(DoubleToInteger<int32_t>(inf), INT32_MAX);
    EXPECT_EQ(DoubleToInteger<int32_t>(-inf), INT32_MIN);
    EXPECT_EQ(DoubleToInteger<uint32_t>(4294967295.0), UINT32_MAX);
    EXPECT_EQ(DoubleToInteger<uint32_t>(4294967296.0), UINT32_MAX);
    EXPECT_EQ(DoubleToInteger<uint32_t>(-0.5), 0u);
    EXPECT_EQ(DoubleToInteger<uint32_t>(-7.0), 0u);
    EXPECT_EQ(DoubleToInteger<uint16_t>(65535.9), 65535);
    EXPECT_EQ(DoubleToInteger<uint16_t>(70000.0), 65535);
    EXPECT_EQ(DoubleToInteger<int16_t>(-40000.0), INT16_MIN);
    // INT64_MAX has no exact double and rounds up to 2^63, so a check of the form "number <= max"
    // would let 2^63 through to the cast. The lower limit, -2^63, is exact.
    EXPECT_EQ(DoubleToInteger<int64_t>(1e30), INT64_MAX);
    EXPECT_EQ(DoubleToInteger<int64_t>(-9223372036854775808.0), INT64_MIN);
}

TEST(SetValueFromDouble, StoresInTheValuesOwnType) {
    struct Case {
        uint16_t type;
        double number;
        uint64_t raw;
    };
    // Boolean takes nonzero as true and does not truncate first, so 0.25 gives 1. Short -40000
    // saturates to -32768, stored as 0x8000, and Long -2.5 becomes -2, stored as 0xFFFFFFFE;
    // neither is sign-extended into the upper bytes.
    const Case cases[] = {
        {kTypeBoolean, 0.25, 1},   {kTypeBoolean, 0.0, 0},         {kTypeWord, 70000, 65535},
        {kTypeWord, NAN, 0},       {kTypeShort, -40000, 0x8000},   {kTypeDWord, -1, 0},
        {kTypeLong, -2.5, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        OwnedTagValue value(c.type);
        // Filling all 64 bits beforehand proves that the setter clears the bytes its type does not
        // use.
        value.Get().value.raw = 0xDEADBEEFDEADBEEFull;
        SetValueFromDouble(value.Get(), c.number);
        EXPECT_EQ(value.Get().value.raw, c.raw) << "type " << c.type << " number " << c.number;
    }
    OwnedTagValue single(kTypeFloat);
    SetValueFromDouble(single.Get(), 1e300);
    // A double too large for float becomes the largest finite float, not infinity. The negative
    // side needs lowest(), since min() is the smallest positive normal value.
    EXPECT_EQ(single.Get().value.floatValue, std::numeric_limits<float>::max());
    SetValueFromDouble(single.Get(), -1e300);
    EXPECT_EQ(single.Get().value.floatValue, std::numeric_limits<float>::lowest());
    OwnedTagValue text(kTypeString);
    SetValueFromDouble(text.Get(), 5);
    // A number is not formatted into a String value; its text stays null.
    EXPECT_EQ(text.Get().value.text, nullptr);
}

TEST(SetValueFromInteger, TruncatesToTheTypesWidth) {
    struct Case {
        uint16_t type;
        long long number;
        uint64_t raw;
    };
    // Only the low bits are kept: 70000 - 65536 = 4464 for Word, and -12 becomes 65524 = 0xFFF4
    // for Short. Boolean keeps the low byte, so 256 gives 0 although it is not zero.
    const Case cases[] = {
        {kTypeBoolean, 256, 0},        {kTypeBoolean, 257, 1},         {kTypeWord, 70000, 4464},
        {kTypeShort, -12, 0xFFF4},     {kTypeDWord, 4294967295, 0xFFFFFFFF},
        {kTypeLong, -1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        OwnedTagValue value(c.type);
        SetValueFromInteger(value.Get(), c.number);
        EXPECT_EQ(value.Get().value.raw, c.raw) << "type " << c.type << " number " << c.number;
    }
}

TEST(TypeNames, NamesByCodeAndUnknownCodesLeaveTheText) {
    // The position in this list is the type code.
    const char* names[] = {"None", "Boolean", "Word", "Short", "DWord", "Long", "Float", "Double", "String", "Time"};
    for (int type = 0; type < 10; ++type) {
        std::string text = "kept";
        GetDataTypeName(type, text);
        EXPECT_EQ(text, names[type]);
    }
    std::string text = "kept";
    // One text passes through three calls with codes that have no name, 10 for data types and 0
    // and 9 for XSD, and must come out untouched.
    GetDataTypeName(10, text);
    GetXsdTypeName(0, text);
    GetXsdTypeName(9, text);
    EXPECT_EQ(text, "kept");
    GetXsdTypeName(2, text);
    EXPECT_EQ(text, "xsd:unsignedShort");

    std::string variant = "v";
    std::string xsd = "x";
    GetVariantTypeNames(8, variant, xsd);
    EXPECT_EQ(variant, "VT_BSTR");
    EXPECT_EQ(xsd, "xsd:string");
    GetVariantTypeNames(1, variant, xsd);
    EXPECT_EQ(variant, "VT_BOOL");
    EXPECT_EQ(xsd, "xsd:boolean");
    // Code 9 sets the variant name to a fallback but leaves the XSD name alone, so "xsd:boolean"
    // is still the result of the call for code 1; the order of these calls matters.
    GetVariantTypeNames(9, variant, xsd);
    EXPECT_EQ(variant, "Native");
    EXPECT_EQ(xsd, "xsd:boolean");
}

}  // namespace
}  // namespace velmora
