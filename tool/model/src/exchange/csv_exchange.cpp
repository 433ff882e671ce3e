/*
 * Writes and reads both tag-list forms through two shared templates, to which the public functions
 * pass the header and the code for one row. An export builds the complete text in memory before
 * the file is touched. An import converts the bytes to UTF-8, compares the header line, then asks
 * CTagImport for a tag per record and fills it. Finish follows the last record.
 */
#include "exchange/csv_exchange.h"

#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "common/file_ops.h"
#include "exchange/csv_text.h"
#include "exchange/tag_import.h"
#include "tag/tag_item.h"
#include "text/split_string.h"

namespace velmora::tool {
namespace {

template <typename WriteRow>
bool ExportCsv(const std::filesystem::path& path, std::string_view header, std::span<const CTagItem* const> tags,
               WriteRow writeRow) {
    std::string text(header);
    text += kCsvLineEnd;
    int sequence = 0;
    // No line end is added here, so each row's text must bring its own.
    for (const CTagItem* tag : tags) text += writeRow(*tag, ++sequence);
    return WriteFileAtomically(path, text);
}

// What each column holds, named as the form's header names it.
using ColumnFields = std::vector<std::string>;

template <typename ReadFields>
CsvImportResult ImportCsv(const std::filesystem::path& path, std::string_view header, const ColumnFields& fields,
                          ITagImportTarget& target, ReadFields readFields) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxCsvBytes)) return CsvImportResult::Unreadable;
    const CCsvText text(CsvFileText(bytes));
    // The whole line must match apart from case; an extra column or space is a mismatch. Both
    // early returns come before the import object exists, so the target is untouched.
    if (!EqualsIgnoreCase(text.HeaderLine(), header)) return CsvImportResult::HeaderMismatch;
    CTagImport import(target);
    std::vector<RowText> texts;
    for (const CCsvRecord& record : text.Records()) {
        texts.clear();
        // The header's columns set the count: a short record gives empty texts for the rest, and
        // surplus fields are not passed on.
        for (std::size_t column = 0; column < fields.size(); ++column)
            texts.push_back({fields[column], record.Text(column)});
        // Column 1 is the name in both forms. A null tag skips this record and the import goes on.
        CTagItem* tag = import.TagForRow(record.Text(1), texts);
        if (!tag) continue;
        readFields(*tag, record);
        // The rules run once all fields are in, and before the address is stored, so that the
        // stored address belongs to the adjusted tag.
        tag->ApplyConsistencyRules();
        tag->StoreModbusAddress();
    }
    import.Finish();
    return CsvImportResult::Imported;
}

}  // namespace

bool ExportTagsCsv(const std::filesystem::path& path, std::span<const CTagItem* const> tags) {
    return ExportCsv(path, kTagCsvHeader, tags, [](const CTagItem& tag, int row) { return tag.WriteCsvRow(row); });
}

bool ExportVariablesCsv(const std::filesystem::path& path, std::span<const CTagItem* const> tags) {
    return ExportCsv(path, kVariableCsvHeader, tags,
                     [](const CTagItem& tag, int row) { return tag.WriteVariableCsvRow(row); });
}

CsvImportResult ImportTagsCsv(const std::filesystem::path& path, ITagImportTarget& target) {
    return ImportCsv(path, kTagCsvHeader, SplitString(kTagCsvHeader, ",").Parts(), target,
                     [&target](CTagItem& tag, const CCsvRecord& record) { tag.ReadCsvFields(record, target); });
}

CsvImportResult ImportVariablesCsv(const std::filesystem::path& path, ITagImportTarget& target) {
    ColumnFields fields = SplitString(kVariableCsvHeader, ",").Parts();
    // Only the names paired with the row's texts change places. The header line is still compared
    // in its written order.
    std::swap(fields[2], fields[3]);  // the data type, then the station
    return ImportCsv(path, kVariableCsvHeader, fields, target,
                     [](CTagItem& tag, const CCsvRecord& record) { tag.ReadVariableCsvFields(record); });
}

}  // namespace velmora::tool
