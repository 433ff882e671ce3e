#pragma once
// Hand-made BIFF8 workbook streams for reader tests: chosen records, lying
// counts and offsets included. Cells use XF 0, which every reader knows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool::testing {

std::string U8(uint8_t value);
std::string U16(uint16_t value);
std::string U32(uint32_t value);
std::string F64(double value);
std::string Record(uint16_t id, std::string_view data);
// Row, column and XF 0: the start of every cell record.
std::string CellStart(uint16_t row, uint16_t column);
// A BIFF8 Unicode string with a 16-bit count: 8-bit characters or UTF-16LE.
std::string UnicodeString(std::u16string_view text, bool sixteenBits);

class CBiffBuilder {
public:
    // Records of the globals, written after BOF and before the sheet list.
    CBiffBuilder& Global(std::string records);
    // A worksheet with the records between its BOF and EOF.
    CBiffBuilder& Sheet(std::string name, std::string records);

    std::string Stream();
    // Where the sheet's offset field lies in the last built stream.
    size_t SheetOffsetField(size_t sheet) const { return m_offsetFields.at(sheet); }

private:
    std::string m_globals;
    std::vector<std::pair<std::string, std::string>> m_sheets;
    std::vector<size_t> m_offsetFields;
};

// The stream in a compound file, as our writer lays it out.
std::string CompoundFileOf(std::string_view stream);

}  // namespace velmora::tool::testing
