/*
 * Builds BIFF8 bytes from the bottom up: little-endian numbers form record data, Record puts a
 * header before it, and CBiffBuilder joins records into a globals part followed by the worksheets.
 * Given records are not checked, so a test can write counts that do not match. Global and Sheet
 * only collect; Stream lays out the bytes and fills in the sheet offsets.
 */
#include "biff_builder.h"

#include "workbook/biff_records.h"
#include "workbook/compound_file.h"
#include "workbook/little_endian.h"

namespace velmora::tool::testing {

namespace biff = workbook::biff;

std::string U8(uint8_t value) { return std::string(1, static_cast<char>(value)); }

std::string U16(uint16_t value) {
    std::string out;
    workbook::PutLe16(out, value);
    return out;
}

std::string U32(uint32_t value) {
    std::string out;
    workbook::PutLe32(out, value);
    return out;
}

std::string F64(double value) {
    std::string out;
    workbook::PutLeDouble(out, value);
    return out;
}

std::string Record(uint16_t id, std::string_view data) {
    // The length field has 16 bits, so data beyond 65535 bytes would wrap it.
    return U16(id) + U16(static_cast<uint16_t>(data.size())) + std::string(data);
}

std::string CellStart(uint16_t row, uint16_t column) { return U16(row) + U16(column) + U16(0); }

std::string UnicodeString(std::u16string_view text, bool sixteenBits) {
    // The count is in 16-bit units, not bytes. The 8-bit form drops each unit's upper byte, so it
    // suits characters up to U+00FF.
    std::string out = U16(static_cast<uint16_t>(text.size())) + U8(sixteenBits ? biff::kStringHighByte : 0);
    for (const char16_t unit : text) out += sixteenBits ? U16(unit) : U8(static_cast<uint8_t>(unit));
    return out;
}

namespace {

std::string Bof(uint16_t type) {
    return Record(biff::kBof, U16(biff::kBiff8Version) + U16(type) + U16(0x0DBB) + U16(0x07CC) + U32(1) + U32(6));
}

}  // namespace

CBiffBuilder& CBiffBuilder::Global(std::string records) {
    m_globals += records;
    return *this;
}

CBiffBuilder& CBiffBuilder::Sheet(std::string name, std::string records) {
    m_sheets.emplace_back(std::move(name), std::move(records));
    return *this;
}

std::string CBiffBuilder::Stream() {
    std::string stream = Bof(biff::kBofGlobals) + m_globals;
    m_offsetFields.clear();
    for (const auto& [name, records] : m_sheets) {
        // The offset field comes right after the 4-byte record header. With empty globals the BOF
        // takes 20 bytes, so the first field lies at 24.
        m_offsetFields.push_back(stream.size() + 4);
        stream += Record(biff::kBoundSheet, U32(0) + U8(0) + U8(0) + U8(static_cast<uint8_t>(name.size())) + U8(0) + name);
    }
    stream += Record(biff::kEof, {});
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // A sheet's offset is known only now, when everything before its BOF is in place.
        workbook::PatchLe32(stream, m_offsetFields[i], static_cast<uint32_t>(stream.size()));
        stream += Bof(biff::kBofWorksheet) + m_sheets[i].second + Record(biff::kEof, {});
    }
    return stream;
}

std::string CompoundFileOf(std::string_view stream) { return workbook::BuildCompoundFile("Workbook", stream); }

}  // namespace velmora::tool::testing
