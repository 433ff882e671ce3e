/*
 * Converts between register or bit content and typed tag values in both directions. Decoding first
 * stores the raw content in the tag and then applies the modifier, while encoding undoes the
 * modifier and may merge the new value with the last raw register so neighbouring bits survive.
 * Multi-register numbers travel lowest register first both ways. The raw decode style skips the
 * modifiers on reading.
 */
#include "poll/value_codec.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "framework/address_text.h"
#include "poll/bcd.h"

namespace velmora::drivers {
namespace {

TagValue Typed(uint16_t type) {
    TagValue value;
    value.type = type;
    return value;
}

// A 16-bit result converted to the tag's type; none for types it cannot become.
std::optional<TagValue> From16(uint16_t type, uint16_t x) {
    TagValue value = Typed(type);
    // The wider cases serve bit tags whose revision leaves them their declared type: a set bit on
    // a Float tag becomes 1.0.
    switch (type) {
    case kTypeBoolean: value.value.boolean = x != 0; break;
    case kTypeWord: case kTypeShort: value.value.word = x; break;
    case kTypeDWord: case kTypeLong: value.value.dword = x; break;
    case kTypeFloat: value.value.floatValue = static_cast<float>(x); break;
    case kTypeDouble: value.value.doubleValue = static_cast<double>(x); break;
    default: return std::nullopt;
    }
    return value;
}

// For w = 0x1234 the high byte gives 18, the low byte 52, and the sum 18 * 10 + 52 = 232. A mask
// modifier keeps the selected bits in place and does not shift them down.
uint16_t Apply16Modifier(uint32_t modifier, uint16_t w) {
    switch (modifier) {
    case kModifierNone: return w;
    case kModifierHiByte: return static_cast<uint16_t>(w >> 8);
    case kModifierLoByte: return static_cast<uint16_t>(w & 0xFF);
    case kModifierSum: return static_cast<uint16_t>((w >> 8) * 10 + (w & 0xFF));
    case kModifierBcd: return static_cast<uint16_t>(FromBcd(w, 4));
    default: return static_cast<uint16_t>(MaskOf(modifier) & w);
    }
}

// Registers 0x5678 and 0x1234, in address order, give 0x12345678.
uint32_t Registers32(const CReplyData& data, size_t i) {
    return (static_cast<uint32_t>(data.Register(i + 1)) << 16) | data.Register(i);
}

uint64_t Registers64(const CReplyData& data, size_t i) {
    return (static_cast<uint64_t>(Registers32(data, i + 2)) << 32) | Registers32(data, i);
}

// Text in the registers, high byte first, up to the first zero byte.
std::string TextOf(const CReplyData& data, size_t i, size_t registers) {
    std::string text;
    for (size_t r = 0; r < registers; ++r) {
        const uint16_t w = data.Register(i + r);
        // The zero check comes per byte, so text of odd length ends correctly in the middle of a
        // register.
        for (const char c : {static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)}) {
            if (c == '\0') return text;
            text.push_back(c);
        }
    }
    return text;
}

std::optional<TagValue> DecodeRegisters(CPollTag& tag, const CReplyData& data, size_t i) {
    const uint32_t modifier = tag.Modifier();
    const uint16_t type = tag.DataType();
    switch (type) {
    case kTypeBoolean: case kTypeWord: case kTypeShort: {
        const uint16_t w = data.Register(i);
        tag.StoreRaw(w);
        return From16(type, Apply16Modifier(modifier, w));
    }
    case kTypeDWord: case kTypeLong: {
        const uint32_t v = Registers32(data, i);
        tag.StoreRaw(v);
        TagValue value = Typed(type);
        // With the sum modifier the second register counts tens: registers 5 and 3 give 35.
        if (modifier == kModifierSum) value.value.dword = data.Register(i) + data.Register(i + 1) * 10u;
        else if (modifier == kModifierBcd) value.value.dword = static_cast<uint32_t>(FromBcd(v, 8));
        else value.value.dword = v;
        return value;
    }
    case kTypeFloat: {
        const uint32_t v = Registers32(data, i);
        tag.StoreRaw(v);
        TagValue value = Typed(type);
        // Here the first register counts tenths and the second whole units: registers 5 and 12
        // give 12.5. Other modifiers have no effect on a Float.
        value.value.floatValue = modifier == kModifierSum
                                     ? static_cast<float>(data.Register(i + 1)) + static_cast<float>(data.Register(i)) * 0.1f
                                     : std::bit_cast<float>(v);
        return value;
    }
    case kTypeDouble: {
        const uint64_t raw = Registers64(data, i);
        tag.StoreRaw(raw);
        TagValue value = Typed(type);
        // The sum adds the lower 32 bits, taken as an unsigned integer, to the upper 32 bits,
        // taken as a float. A lower half of 100 and an upper half holding 0.5 give 100.5.
        value.value.doubleValue =
            modifier == kModifierSum
                ? static_cast<double>(static_cast<uint32_t>(raw)) + std::bit_cast<float>(static_cast<uint32_t>(raw >> 32))
                : std::bit_cast<double>(raw);
        return value;
    }
    case kTypeString: {
        tag.StoreText(TextOf(data, i, kStringRegisters));
        // The returned record shares the text pointer with the tag, so it must be used before the
        // tag stores its next text.
        return tag.Record();
    }
    default:
        return std::nullopt;
    }
}

// Older revision: the raw register content by data type, no conversion; a
// Boolean is 1 for a register that is not 0.
std::optional<TagValue> DecodeRaw(CPollTag& tag, const CReplyData& data, size_t i) {
    switch (tag.DataType()) {
    case kTypeBoolean:
        tag.StoreRaw(data.Register(i) != 0);
        break;
    case kTypeDWord: case kTypeLong: case kTypeFloat:
        tag.StoreRaw(Registers32(data, i));
        break;
    case kTypeDouble:
        tag.StoreRaw(Registers64(data, i));
        break;
    case kTypeString:
        return std::nullopt;
    default:
        tag.StoreRaw(data.Register(i));
        break;
    }
    return tag.Record();
}

}  // namespace

bool TagInData(const CPollTag& tag, const CReplyData& data, uint16_t packetStart) {
    // The tag must not start before the packet; a negative difference would wrap to a huge index.
    const size_t i = tag.Address() - packetStart;
    if (tag.IsBitTag()) return data.HasBits(i, 1);
    // A tag with a read count of 0 still needs one register, because the raw decoder reads one for
    // types it does not list.
    return data.HasRegisters(i, tag.ReadCount() ? tag.ReadCount() : 1);
}

std::optional<TagValue> DecodeTag(CPollTag& tag, const CReplyData& data, uint16_t packetStart, DecodeStyle style) {
    const size_t i = tag.Address() - packetStart;
    if (tag.IsBitTag()) {
        const bool bit = data.Bit(i);
        tag.StoreRaw(bit);
        if (style == DecodeStyle::kRaw) return tag.Record();
        return From16(tag.DataType(), bit);
    }
    if (style == DecodeStyle::kRaw) return DecodeRaw(tag, data, i);
    // This test follows the raw branch, so a write-only modifier suppresses the value only in the
    // other style, and nothing is stored for it.
    if (tag.IsWriteOnly()) return std::nullopt;
    return DecodeRegisters(tag, data, i);
}

namespace {

// The 16-bit value of a record: Word and Short their bits, Boolean 0 or 1
// (the older revision: its byte), other types 0.
uint16_t Record16(const TagValue& value, const CRevisionConfig& revision) {
    switch (value.type) {
    case kTypeWord: case kTypeShort: return value.value.word;
    case kTypeBoolean: return revision.decode == DecodeStyle::kRaw ? value.value.bytes[0] : value.value.bytes[0] != 0;
    default: return 0;
    }
}

// netmbap: the 16-bit value chosen by the tag's data type.
uint16_t Record16ByTagType(const CPollTag& tag, const TagValue& value) {
    const uint16_t tagType = tag.DataType();
    // For the plain holding register area the tag's type alone decides; in other areas a Word
    // value also passes its bits, whatever the tag's type.
    const bool wordBits = tag.Area() == kAreaHoldingRegister
                              ? (tagType == kTypeWord || tagType == kTypeShort)
                              : (value.type == kTypeWord || tagType == kTypeShort);
    if (wordBits) return value.value.word;
    if (tagType == kTypeBoolean) return value.value.bytes[0];
    return 0;
}

// The byte modifiers replace half of the last raw register: v = 0x12 over raw 0xABCD gives 0x12CD
// for the high byte and 0xAB12 for the low. The sum reverses the read: 232 becomes 0x1702, which
// reads as 23 * 10 + 2. The high part fits for values up to 2559.
uint16_t Apply16WriteModifier(uint32_t modifier, uint16_t v, uint16_t raw) {
    switch (modifier) {
    case kModifierNone: case kModifierWriteOnly: return v;
    case kModifierHiByte: return static_cast<uint16_t>(((v & 0xFF) << 8) | (raw & 0xFF));
    case kModifierLoByte: return static_cast<uint16_t>((raw & 0xFF00) | (v & 0xFF));
    case kModifierSum: return static_cast<uint16_t>(((v / 10) << 8) | (v % 10));
    case kModifierBcd: return static_cast<uint16_t>(ToBcd(v, 4));
    // Raw bits outside the mask are kept: v = 5 with mask 0x00FF, raw 0xAB12 and no OR bits gives
    // 0xAB05.
    default: return static_cast<uint16_t>(v | (raw & ~MaskOf(modifier)) | OrBitsOf(modifier));
    }
}

// Text bytes, zero-padded to an even length of at most kStringBytes; the
// newer revision always writes the whole kStringBytes so no old text remains.
CRequestPdu EncodeText(uint16_t address, const char* text, bool wholeField) {
    std::array<uint8_t, kStringBytes> bytes{};
    const size_t length = text ? strnlen(text, kStringBytes) : 0;
    // Null text copies zero bytes from an empty literal, since memcpy needs a valid pointer even
    // for length 0.
    std::memcpy(bytes.data(), text ? text : "", length);
    // A register holds two bytes, so 3 characters are sent as 4 bytes, the last one taken from the
    // zeroed buffer.
    const size_t count = wholeField ? kStringBytes : length + (length % 2);
    return CRequestPdu::WriteRegisterBytes(address, std::span<const uint8_t>(bytes).first(count));
}

std::optional<CRequestPdu> EncodeRegisterWrite(const CPollTag& tag, const TagValue& value,
                                               const CRevisionConfig& revision) {
    const uint16_t address = tag.Address();
    // The value's own type, not the tag's, decides how many registers are written.
    switch (value.type) {
    case kTypeDWord: case kTypeLong: case kTypeFloat: {
        uint32_t v = value.value.dword;
        if (tag.Modifier() == kModifierBcd) v = static_cast<uint32_t>(ToBcd(v, 8));
        // The low half goes first, matching the read order: 0x12345678 is sent as 0x5678, 0x1234.
        const uint16_t registers[] = {static_cast<uint16_t>(v & 0xFFFF), static_cast<uint16_t>(v >> 16)};
        return CRequestPdu::WriteRegisters(address, registers);
    }
    case kTypeDouble: {
        const uint64_t v = value.value.raw;
        const uint16_t registers[] = {static_cast<uint16_t>(v), static_cast<uint16_t>(v >> 16),
                                      static_cast<uint16_t>(v >> 32), static_cast<uint16_t>(v >> 48)};
        return CRequestPdu::WriteRegisters(address, registers);
    }
    case kTypeString:
        return EncodeText(address, value.value.text, revision.decode == DecodeStyle::kModifiers);
    default:
        break;
    }
    const uint16_t v = revision.sixteenBitWriteByTagType ? Record16ByTagType(tag, value) : Record16(value, revision);
    const uint16_t word = Apply16WriteModifier(tag.Modifier(), v, tag.LastRaw16());
    // Only this area uses the single-register request; the other writable register area sends the
    // same word as a block of one.
    if (tag.Area() == kAreaHoldingRegister) return CRequestPdu::WriteRegister(address, word);
    const uint16_t registers[] = {word};
    return CRequestPdu::WriteRegisters(address, registers);
}

}  // namespace

std::optional<CRequestPdu> EncodeWrite(const CPollTag& tag, const TagValue& value, const CRevisionConfig& revision) {
    // Coil writes look only at the first byte of the value, whatever its type.
    const bool on = value.value.bytes[0] != 0;
    switch (tag.Area()) {
    case kAreaCoil: case kAreaHoldingCoilWrite:
        return CRequestPdu::WriteCoil(tag.Address(), on);
    case kAreaCoilMultiple:
        return CRequestPdu::WriteOneCoilMultiple(tag.Address(), on);
    case kAreaHoldingRegister: case kAreaHoldingMultiple:
        return EncodeRegisterWrite(tag, value, revision);
    default:
        return std::nullopt;
    }
}

}  // namespace velmora::drivers
