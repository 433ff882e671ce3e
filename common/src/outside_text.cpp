/*
 * Converts text between UTF-8 and the code page of a language with iconv. Each direction finds the
 * code page by language id, opens a converter for that one call and puts a substitute where a
 * character cannot be converted: U+FFFD on the way in, a question mark on the way out. The
 * overloads without a language id use a process-wide language that SetOutsideTextLanguage sets.
 */
#include "common/outside_text.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>

#include "common/language_table.h"
#include "common/text_convert.h"

namespace velmora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Relaxed access is enough because only the value itself is shared; no other data is published
// along with it.
std::atomic<uint16_t> g_language{kLangEnglish};

// The code page of the language's row; a language without a row reads as English.
int CodePageOf(uint16_t langId) {
    // The table must hold an English row, because the fallback reads through this pointer.
    const LanguageRow* english = nullptr;
    for (const LanguageRow& row : LanguageTable()) {
        if (row.langId == langId) return row.codePage;
        if (row.langId == kLangEnglish) english = &row;
    }
    return english->codePage;
}

struct IconvClose {
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvClose>;

IconvHandle OpenConversion(const std::string& to, const std::string& from) {
    const iconv_t handle = iconv_open(to.c_str(), from.c_str());
    // iconv_open reports failure as -1, not as null. Turning it into null lets callers test the
    // handle and keeps iconv_close from running on it.
    return IconvHandle(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle);
}

std::string CodePageName(int codePage) { return "CP" + std::to_string(codePage); }

IconvHandle OpenDecoder(int codePage) { return OpenConversion("UTF-8", CodePageName(codePage)); }

IconvHandle OpenEncoder(int codePage) { return OpenConversion(CodePageName(codePage), "UTF-8"); }

// Bytes of the UTF-8 character that `lead` starts; 1 for ASCII and for a byte
// that starts none.
size_t CharacterLength(unsigned char lead) {
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
    // none of them starts a character.
    if (lead < 0xC2) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 1;
}

// One UTF-8 character in the code page; none when the code page lacks it.
std::optional<std::string> EncodeCharacter(iconv_t handle, std::string_view character) {
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    char buffer[16];
    char* next = buffer;
    size_t room = sizeof buffer;
    const size_t result = iconv(handle, &in, &inLeft, &next, &room);
    if (result == static_cast<size_t>(-1) || inLeft != 0) {
        // The handle is used again for the next character, so a failure must put it back into its
        // initial state.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return std::string(buffer, static_cast<size_t>(next - buffer));
}

// Every byte that is no ASCII character as U+FFFD: the text of a code page
// that the system cannot convert.
std::string AsciiOnly(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
        } else {
            out += kReplacement;
        }
    }
    return out;
}

}  // namespace

void SetOutsideTextLanguage(uint16_t langId) { g_language.store(langId, std::memory_order_relaxed); }

uint16_t OutsideTextLanguage() { return g_language.load(std::memory_order_relaxed); }

std::string OutsideTextToUtf8(std::string_view bytes, uint16_t langId) {
    // Valid UTF-8 wins over the code page: the bytes C3 A9 come back unchanged even when the
    // language's page would read them as two characters.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    const IconvHandle decoder = OpenDecoder(CodePageOf(langId));
    if (!decoder) return AsciiOnly(bytes);
    const auto handle = static_cast<iconv_t>(decoder.get());
    std::string out;
    out.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[256];
    while (inLeft > 0) {
        char* next = buffer;
        size_t room = sizeof buffer;
        const size_t result = iconv(handle, &in, &inLeft, &next, &room);
        out.append(buffer, static_cast<size_t>(next - buffer));
        // E2BIG only means that the buffer is full. iconv has already moved in and inLeft on, so
        // the next round continues from there.
        if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A byte that starts no character of the code page, or one cut short at the end.
        out += kReplacement;
        // Skipping exactly one byte guarantees progress and lets the bytes after it be tried as
        // the start of a new character.
        ++in;
        --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string OutsideTextToUtf8(std::string_view bytes) { return OutsideTextToUtf8(bytes, OutsideTextLanguage()); }

std::string Utf8ToOutsideText(std::string_view utf8, uint16_t langId, size_t maxBytes) {
    const IconvHandle encoder = OpenEncoder(CodePageOf(langId));
    std::string out;
    size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::string_view character = utf8.substr(at, std::min(CharacterLength(lead), utf8.size() - at));
        const bool whole = lead < 0x80 || IsValidUtf8(character);
        std::optional<std::string> encoded;
        // ASCII bypasses the converter, so it survives even when the system has none for the code
        // page.
        if (lead < 0x80) {
            encoded = std::string(character);
        } else if (whole && encoder) {
            encoded = EncodeCharacter(static_cast<iconv_t>(encoder.get()), character);
        }
        const std::string piece = encoded.value_or("?");
        // Stopping before a piece that does not fit keeps the result within maxBytes without
        // splitting a character: with room for 3 bytes, two 2-byte characters yield only the
        // first.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        // A malformed sequence advances by one byte and costs one question mark per byte, so a
        // final E2 82 gives two; a valid character that the page lacks gives one.
        at += whole ? character.size() : 1;
    }
    return out;
}

std::string Utf8ToOutsideText(std::string_view utf8, size_t maxBytes) {
    return Utf8ToOutsideText(utf8, OutsideTextLanguage(), maxBytes);
}

}  // namespace velmora
