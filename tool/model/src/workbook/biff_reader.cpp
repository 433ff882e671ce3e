#include "workbook/biff_reader.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "workbook/biff_records.h"
#include "workbook/biff_stream.h"
#include "workbook/little_endian.h"

namespace velmora::tool::workbook {
namespace {

using namespace biff;
using SharedText = CWorkbookCell::SharedText;

struct SharedString {
    SharedText text;
    CellType type;
};

struct SheetPlace {
    uint32_t offset = 0;
    std::string name;
};

CellType TextType(bool wide) { return wide ? CellType::WString : CellType::String; }

// An RK number: 30 bits of an integer or of a double's high half, maybe in hundredths.
void SetRk(CWorkbookCell& cell, uint32_t rk) {
    const bool hundredths = (rk & 1) != 0;
    if (rk & 2) {
        const int32_t value = static_cast<int32_t>(rk) >> 2;
        if (hundredths) {
            cell.SetDouble(value / 100.0);
        } else {
            cell.SetInteger(value);
        }
        return;
    }
    const double value = std::bit_cast<double>(static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32);
    cell.SetDouble(hundredths ? value / 100.0 : value);
}

// Minimum data length of each cell record kind.
size_t MinimumLength(uint16_t id) {
    switch (id) {
    case kNumber: return 14;
    case kRk: return 10;
    case kLabelSst: return 10;
    case kBoolErr: return 8;
    case kFormula: return 20;
    default: return 6;  // row, column and XF or the start of a list
    }
}

class CWorkbookStreamReader {
public:
    explicit CWorkbookStreamReader(std::string_view stream) : m_stream(stream) {}

    bool Read(std::vector<std::unique_ptr<CWorksheet>>& sheets) {
        std::vector<SheetPlace> places;
        if (!ReadGlobals(places)) return false;
        for (const SheetPlace& place : places) sheets.push_back(std::make_unique<CWorksheet>(place.name));
        // Worksheets are read in stream order and may not overlap, so no byte is read twice.
        std::vector<size_t> order(places.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return places[a].offset < places[b].offset; });
        size_t end = 0;
        for (const size_t index : order) {
            if (places[index].offset < end) return Damaged("worksheets overlap");
            if (!ReadSheet(places[index].offset, *sheets[index], end)) return false;
        }
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string text) {
        m_error = std::move(text);
        return false;
    }
    bool Damaged(const char* what) { return Fail(std::string("The workbook is damaged: ") + what + "."); }

    bool ReadGlobals(std::vector<SheetPlace>& places) {
        CRecordCursor cursor(m_stream, 0);
        BiffRecord record;
        if (!cursor.Next(record) || record.id != kBof || record.data.size() < 4 ||
            Le16(record.data.data()) != kBiff8Version || Le16(record.data.data() + 2) != kBofGlobals) {
            return Fail("The workbook is not in Excel 97-2003 (BIFF8) format.");
        }
        while (cursor.Next(record)) {
            switch (record.id) {
            case kFilePass:
                return Fail("The workbook is encrypted; it cannot be read.");
            case kBoundSheet:
                if (!ReadBoundSheet(record.data, places)) return false;
                break;
            case kSst:
                if (!ReadSharedStrings(CSegmentReader(cursor.WithContinues(record)))) return false;
                break;
            case kEof:
                return true;
            default:
                break;
            }
        }
        return Damaged("the workbook part has no end");
    }

    bool ReadBoundSheet(std::string_view data, std::vector<SheetPlace>& places) {
        if (data.size() < 8) return Damaged("sheet record too short");
        if (static_cast<uint8_t>(data[5]) != kSheetTypeWorksheet) return true;  // charts and macro sheets
        SheetPlace place;
        place.offset = Le32(data.data());
        bool wide = false;
        if (!CSegmentReader({data.substr(6)}).ReadUnicodeString(1, place.name, wide)) {
            return Damaged("sheet name");
        }
        places.push_back(std::move(place));
        return true;
    }

    bool ReadSharedStrings(CSegmentReader reader) {
        uint32_t total = 0;
        uint32_t unique = 0;
        if (!reader.ReadU32(total) || !reader.ReadU32(unique)) return Damaged("shared string table too short");
        // Each string takes at least three bytes, whatever the count claims.
        m_strings.clear();
        m_strings.reserve(std::min<size_t>(unique, reader.Remaining() / 3));
        std::string text;
        for (uint32_t i = 0; i < unique; ++i) {
            bool wide = false;
            if (!reader.ReadUnicodeString(2, text, wide)) return Damaged("shared string table shorter than its count");
            m_strings.push_back({std::make_shared<const std::string>(std::move(text)), TextType(wide)});
        }
        return true;
    }

    bool ReadSheet(uint32_t offset, CWorksheet& sheet, size_t& end) {
        if (offset >= m_stream.size()) return Damaged("worksheet beyond the end of the stream");
        CRecordCursor cursor(m_stream, offset);
        BiffRecord record;
        if (!cursor.Next(record) || record.id != kBof || record.data.size() < 4 ||
            Le16(record.data.data() + 2) != kBofWorksheet) {
            return Damaged("no worksheet where the workbook places one");
        }
        m_pendingFormula = nullptr;
        int depth = 0;  // embedded charts have BOF ... EOF of their own
        while (cursor.Next(record)) {
            if (record.id == kBof) {
                ++depth;
            } else if (record.id == kEof) {
                if (depth-- == 0) {
                    end = cursor.Position();
                    return true;
                }
            } else if (depth == 0 && !ReadCellRecord(record, cursor, sheet)) {
                return false;
            }
        }
        return Damaged("worksheet has no end");
    }

    CWorkbookCell* Place(CWorksheet& sheet, const char* rowColumn) {
        CWorkbookCell* cell = sheet.Cell(Le16(rowColumn), Le16(rowColumn + 2));
        if (!cell) Damaged("cell beyond column 255");
        return cell;
    }

    bool ReadCellRecord(const BiffRecord& record, CRecordCursor& cursor, CWorksheet& sheet) {
        switch (record.id) {
        case kNumber: case kRk: case kMulRk: case kBlank: case kMulBlank: case kLabel:
        case kRString: case kLabelSst: case kBoolErr: case kFormula:
            break;
        case kString:
            return ReadFormulaString(record, cursor);
        default:
            return true;
        }
        const std::string_view data = record.data;
        if (data.size() < MinimumLength(record.id)) return Damaged("cell record too short");
        const char* d = data.data();
        if (record.id == kMulRk || record.id == kMulBlank) return ReadCellList(record.id, data, sheet);
        CWorkbookCell* cell = Place(sheet, d);
        if (!cell) return false;
        switch (record.id) {
        case kNumber:
            cell->SetDouble(LeDouble(d + 6));
            return true;
        case kRk:
            SetRk(*cell, Le32(d + 6));
            return true;
        case kLabel:
        case kRString:
            return ReadLabel(record, cursor, *cell);
        case kLabelSst: {
            const uint32_t index = Le32(d + 6);
            if (index >= m_strings.size()) return Damaged("shared string index beyond the table");
            cell->SetText(m_strings[index].type, m_strings[index].text);
            return true;
        }
        case kBoolErr:
            if (d[7] == 0) cell->SetInteger(d[6] != 0 ? 1 : 0);  // an error value leaves the cell empty
            return true;
        case kFormula:
            ReadFormula(d, *cell);
            return true;
        default:
            return true;  // BLANK: the cell exists and stays empty
        }
    }

    // MULRK (XF and RK per column) and MULBLANK (XF per column), the last column at the end.
    bool ReadCellList(uint16_t id, std::string_view data, CWorksheet& sheet) {
        const size_t step = id == kMulRk ? 6 : 2;
        const size_t count = (data.size() - 6) / step;
        const uint16_t row = Le16(data.data());
        const uint16_t first = Le16(data.data() + 2);
        for (size_t i = 0; i < count; ++i) {
            CWorkbookCell* cell = sheet.Cell(row, static_cast<int>(first + i));
            if (!cell) return Damaged("cell beyond column 255");
            if (id == kMulRk) SetRk(*cell, Le32(data.data() + 4 + step * i + 2));
        }
        return true;
    }

    bool ReadLabel(const BiffRecord& record, CRecordCursor& cursor, CWorkbookCell& cell) {
        CSegmentReader reader(cursor.WithContinues(record));
        std::string text;
        bool wide = false;
        if (!reader.Skip(6) || !reader.ReadUnicodeString(2, text, wide)) return Damaged("cell text");
        cell.SetText(TextType(wide), std::make_shared<const std::string>(std::move(text)));
        return true;
    }

    // The cached result: a double, or a marker whose first byte tells its kind.
    void ReadFormula(const char* d, CWorkbookCell& cell) {
        if (Le16(d + 12) != 0xFFFF) {
            cell.SetFormulaNumber(LeDouble(d + 6));
            return;
        }
        switch (d[6]) {
        case 0:  // text, in the STRING record that follows
            cell.SetFormulaText(nullptr);
            m_pendingFormula = &cell;
            break;
        case 1:  // boolean
            cell.SetFormulaNumber(d[8] != 0 ? 1.0 : 0.0);
            break;
        case 3:  // empty text
            cell.SetFormulaText(nullptr);
            break;
        default:  // an error value
            cell.SetFormulaError();
            break;
        }
    }

    bool ReadFormulaString(const BiffRecord& record, CRecordCursor& cursor) {
        if (!m_pendingFormula) return true;
        CSegmentReader reader(cursor.WithContinues(record));
        std::string text;
        bool wide = false;
        if (!reader.ReadUnicodeString(2, text, wide)) return Damaged("formula text");
        m_pendingFormula->SetFormulaText(std::make_shared<const std::string>(std::move(text)));
        m_pendingFormula = nullptr;
        return true;
    }

    std::string_view m_stream;
    std::vector<SharedString> m_strings;
    CWorkbookCell* m_pendingFormula = nullptr;  // a text result waiting for its STRING record
    std::string m_error;
};

}  // namespace

bool ParseWorkbookStream(std::string_view stream, std::vector<std::unique_ptr<CWorksheet>>& sheets,
                         std::string& error) {
    CWorkbookStreamReader reader(stream);
    if (reader.Read(sheets)) return true;
    error = reader.Error();
    return false;
}

}  // namespace velmora::tool::workbook
