#include "common/outside_text.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "common/language_table.h"
#include "common/text_convert.h"

namespace velmora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::atomic<uint16_t> g_language{kLangEnglish};

// The code page of the language's row; a language without a row reads as English.
int CodePageOf(uint16_t langId) {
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

IconvHandle OpenDecoder(int codePage) {
    const std::string name = "CP" + std::to_string(codePage);
    const iconv_t handle = iconv_open("UTF-8", name.c_str());
    return IconvHandle(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle);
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
        if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A byte that starts no character of the code page, or one cut short at the end.
        out += kReplacement;
        ++in;
        --inLeft;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string OutsideTextToUtf8(std::string_view bytes) { return OutsideTextToUtf8(bytes, OutsideTextLanguage()); }

}  // namespace velmora
