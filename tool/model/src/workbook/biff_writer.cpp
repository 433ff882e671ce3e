#include "workbook/biff_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "common/text_convert.h"
#include "workbook/biff_records.h"
#include "workbook/little_endian.h"

namespace velmora::tool::workbook {
namespace {

using namespace biff;

constexpr int32_t kRkMin = -(1 << 29);
constexpr int32_t kRkMax = (1 << 29) - 1;

void PutRecord(std::string& out, uint16_t id, std::string_view data) {
    PutLe16(out, id);
    PutLe16(out, static_cast<uint16_t>(data.size()));
    out.append(data);
}

std::u16string Wide(std::string_view utf8) { return Utf8ToWide(utf8).value_or(std::u16string()); }

// Only ASCII is stored in 8 bits: readers that take 8-bit text in their own
// code page read it alike.
bool FitsEightBits(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

void PutCharacters(std::string& out, std::u16string_view text, bool eightBits) {
    for (const char16_t unit : text) {
        if (eightBits) {
            out += static_cast<char>(unit);
        } else {
            PutLe16(out, unit);
        }
    }
}

// A sheet name: 8-bit count, flags, characters.
std::string ShortString(std::string_view utf8) {
    const std::u16string text = Wide(utf8).substr(0, 255);
    const bool eightBits = FitsEightBits(text);
    std::string out;
    out += static_cast<char>(text.size());
    out += static_cast<char>(eightBits ? 0 : kStringHighByte);
    PutCharacters(out, text, eightBits);
    return out;
}

std::string Bof(uint16_t type) {
    std::string data;
    PutLe16(data, kBiff8Version);
    PutLe16(data, type);
    PutLe16(data, 0x0DBB);  // build
    PutLe16(data, 0x07CC);  // year
    PutLe32(data, 0x00000001);  // last edited on Windows
    PutLe32(data, 0x00000006);  // lowest BIFF version that reads it
    return data;
}

std::string Window1() {
    std::string data;
    for (const uint16_t field : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258}) PutLe16(data, field);
    return data;
}

std::string Font() {
    std::string data;
    for (const uint16_t field : {200, 0, 0x7FFF, 400, 0}) PutLe16(data, field);  // 10 pt, colour auto, normal weight
    data.append(4, '\0');  // underline, family, character set, reserved
    data += ShortString("Arial");
    return data;
}

// Style XFs (0-14) and the cell XF (15), all in the default format.
std::string Xf(bool style) {
    std::string data;
    PutLe16(data, 0);                        // font
    PutLe16(data, 0);                        // number format
    PutLe16(data, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent
    data += static_cast<char>(0x20);         // aligned to the bottom
    data.append(3, '\0');                    // rotation, indent, used attributes
    data.append(8, '\0');                    // no borders, no fill pattern
    PutLe16(data, 0x20C0);                   // pattern colours: automatic
    return data;
}

std::string NormalStyle() {
    std::string data;
    PutLe16(data, 0x8000);  // built-in style on XF 0
    data += '\0';           // "Normal"
    data += static_cast<char>(0xFF);
    return data;
}

std::string BoundSheet(const CWorksheet& sheet) {
    std::string data;
    PutLe32(data, 0);  // offset of the sheet's BOF, set once known
    data += '\0';      // visible
    data += static_cast<char>(kSheetTypeWorksheet);
    data += ShortString(sheet.Name());
    return data;
}

std::string Dimensions(const CWorksheet& sheet) {
    std::string data;
    PutLe32(data, 0);
    PutLe32(data, static_cast<uint32_t>(sheet.GetRowCount()));
    PutLe16(data, 0);
    PutLe16(data, static_cast<uint16_t>(sheet.GetColumnCount()));
    PutLe16(data, 0);
    return data;
}

std::string Window2(bool active) {
    std::string data;
    // Grid, headers, zeros, automatic header colour, outline symbols; the
    // first sheet selected and shown.
    PutLe16(data, active ? 0x06B6 : 0x00B6);
    for (const uint16_t field : {0, 0, 0x40, 0, 0, 0, 0, 0}) PutLe16(data, field);
    return data;
}

// The texts of all cells, each unique text once, with the index of each
// text cell in visiting order.
struct SharedStrings {
    std::vector<std::string_view> texts;
    std::vector<uint32_t> cellIndexes;
};

SharedStrings CollectStrings(const std::vector<std::unique_ptr<CWorksheet>>& sheets) {
    SharedStrings strings;
    std::unordered_map<std::string_view, uint32_t> indexes;
    size_t cells = 0;
    for (const auto& sheet : sheets) cells += sheet->GetCellCount();
    indexes.reserve(cells);
    for (const auto& sheet : sheets) {
        sheet->ForEachCell([&](int, int, const CWorkbookCell& cell) {
            if (!cell.HoldsText()) return;
            const auto [at, added] = indexes.try_emplace(cell.GetWString(), static_cast<uint32_t>(strings.texts.size()));
            if (added) strings.texts.push_back(cell.GetWString());
            strings.cellIndexes.push_back(at->second);
        });
    }
    return strings;
}

// SST and CONTINUE records: a string's header and first character stay in
// one record; characters that go on in a CONTINUE start with new flags.
class CSharedStringWriter {
public:
    explicit CSharedStringWriter(std::string& out) : m_out(out) {}

    void Write(const SharedStrings& strings) {
        const uint32_t unique = static_cast<uint32_t>(strings.texts.size());
        m_bucketSize = std::max<uint32_t>(8, (unique + 127) / 128);
        Start(kSst);
        PutLe32(m_out, static_cast<uint32_t>(strings.cellIndexes.size()));
        PutLe32(m_out, unique);
        for (uint32_t i = 0; i < unique; ++i) PutString(i, Wide(strings.texts[i]));
        Close();
        PutRecord(m_out, kExtSst, m_extSst);
    }

private:
    void Start(uint16_t id) {
        m_recordStart = m_out.size();
        PutLe16(m_out, id);
        PutLe16(m_out, 0);
    }
    void Close() {
        const size_t length = m_out.size() - m_recordStart - 4;
        m_out[m_recordStart + 2] = static_cast<char>(length & 0xFF);
        m_out[m_recordStart + 3] = static_cast<char>(length >> 8);
    }
    size_t Room() const { return kMaxRecordData - (m_out.size() - m_recordStart - 4); }
    void Continue() {
        Close();
        Start(kContinue);
    }

    void PutString(uint32_t index, std::u16string_view text) {
        const bool eightBits = FitsEightBits(text);
        const size_t unit = eightBits ? 1 : 2;
        const uint8_t flags = eightBits ? 0 : kStringHighByte;
        if (Room() < 3 + (text.empty() ? 0 : unit)) Continue();
        if (index % m_bucketSize == 0) {
            // EXTSST: where each bucket's first string starts in the stream and in its record.
            PutLe32(m_extSst, static_cast<uint32_t>(m_out.size()));
            PutLe16(m_extSst, static_cast<uint16_t>(m_out.size() - m_recordStart));
            PutLe16(m_extSst, 0);
        }
        PutLe16(m_out, static_cast<uint16_t>(text.size()));
        m_out += static_cast<char>(flags);
        while (!text.empty()) {
            size_t count = std::min(text.size(), Room() / unit);
            // A surrogate pair stays in one record, so each part decodes alone.
            if (count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
            if (count == 0) {
                Continue();
                m_out += static_cast<char>(flags);
                continue;
            }
            PutCharacters(m_out, text.substr(0, count), eightBits);
            text.remove_prefix(count);
        }
    }

    std::string& m_out;
    size_t m_recordStart = 0;
    uint32_t m_bucketSize = 8;
    std::string m_extSst = std::string(2, '\0');
};

void PutCellStart(std::string& out, uint16_t id, uint16_t length, int row, int column) {
    char start[10];
    const uint16_t values[] = {id, length, static_cast<uint16_t>(row), static_cast<uint16_t>(column), kCellXf};
    for (size_t i = 0; i < std::size(values); ++i) {
        start[2 * i] = static_cast<char>(values[i] & 0xFF);
        start[2 * i + 1] = static_cast<char>(values[i] >> 8);
    }
    out.append(start, sizeof start);
}

void PutCell(std::string& out, int row, int column, const CWorkbookCell& cell, uint32_t textIndex) {
    if (cell.HoldsText()) {
        PutCellStart(out, kLabelSst, 10, row, column);
        PutLe32(out, textIndex);
    } else if (!cell.HoldsNumber()) {
        PutCellStart(out, kBlank, 6, row, column);
    } else if (cell.Type() == CellType::Integer && cell.GetInteger() >= kRkMin && cell.GetInteger() <= kRkMax) {
        PutCellStart(out, kRk, 10, row, column);
        PutLe32(out, (static_cast<uint32_t>(cell.GetInteger()) << 2) | 2);
    } else {
        PutCellStart(out, kNumber, 14, row, column);  // a formula is kept as its result
        PutLeDouble(out, cell.GetDouble());
    }
}

void PutSheet(std::string& out, const CWorksheet& sheet, bool active, const SharedStrings& strings,
              size_t& nextText) {
    PutRecord(out, kBof, Bof(kBofWorksheet));
    PutRecord(out, kDimensions, Dimensions(sheet));
    sheet.ForEachCell([&](int row, int column, const CWorkbookCell& cell) {
        PutCell(out, row, column, cell, cell.HoldsText() ? strings.cellIndexes[nextText++] : 0);
    });
    PutRecord(out, kWindow2, Window2(active));
    PutRecord(out, kEof, {});
}

}  // namespace

std::string BuildWorkbookStream(const std::vector<std::unique_ptr<CWorksheet>>& sheets) {
    const SharedStrings strings = CollectStrings(sheets);
    std::string out;
    size_t estimate = 8192;
    for (const auto& sheet : sheets) estimate += 64 + 14 * sheet->GetCellCount();
    for (const std::string_view text : strings.texts) estimate += 3 + 2 * text.size();
    out.reserve(estimate);
    PutRecord(out, kBof, Bof(kBofGlobals));
    PutRecord(out, kCodePage, std::string("\xB0\x04", 2));  // UTF-16
    PutRecord(out, kWindow1, Window1());
    for (int i = 0; i < 5; ++i) PutRecord(out, kFont, Font());
    for (int i = 0; i < 15; ++i) PutRecord(out, kXf, Xf(true));
    PutRecord(out, kXf, Xf(false));
    PutRecord(out, kStyle, NormalStyle());
    std::vector<size_t> sheetOffsetFields;
    for (const auto& sheet : sheets) {
        sheetOffsetFields.push_back(out.size() + 4);
        PutRecord(out, kBoundSheet, BoundSheet(*sheet));
    }
    CSharedStringWriter(out).Write(strings);
    PutRecord(out, kEof, {});
    size_t nextText = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        PatchLe32(out, sheetOffsetFields[i], static_cast<uint32_t>(out.size()));
        PutSheet(out, *sheets[i], i == 0, strings, nextText);
    }
    return out;
}

}  // namespace velmora::tool::workbook
