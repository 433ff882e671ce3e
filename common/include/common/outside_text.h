#pragma once
// Text that arrives from outside in 8 bits of no stated code page: device
// Strings, CSV files, 8-bit workbook cells. Valid UTF-8 is taken as it is;
// anything else is read in the code page of the program's language, and text
// that goes back to such a source is written in that code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The language whose code page reads outside text: the one the program
// selected last, English before any selection. Any thread.
void SetOutsideTextLanguage(uint16_t langId);
uint16_t OutsideTextLanguage();

// The text as UTF-8: valid UTF-8 unchanged, else read in the language's code
// page (a language without a row reads as English), each byte that still does
// not convert becoming U+FFFD.
std::string OutsideTextToUtf8(std::string_view bytes, uint16_t langId);
// The same in the language of OutsideTextLanguage.
std::string OutsideTextToUtf8(std::string_view bytes);

// UTF-8 text in the language's code page, at most `maxBytes` bytes and never
// part of a character; a character the code page lacks, or a byte that starts
// no UTF-8 character, becomes "?".
std::string Utf8ToOutsideText(std::string_view utf8, uint16_t langId, size_t maxBytes);
// The same in the language of OutsideTextLanguage.
std::string Utf8ToOutsideText(std::string_view utf8, size_t maxBytes);

}  // namespace velmora
