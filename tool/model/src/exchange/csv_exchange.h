#pragma once
// Tag lists as CSV files: project tags (17 columns) and internal variables
// (16 columns), each with its fixed header line.
#include <filesystem>
#include <span>
#include <string_view>

namespace velmora::tool {

class CTagItem;
class ITagImportTarget;

inline constexpr std::string_view kTagCsvHeader =
    "id,Name,RegType,RegAddress,DataType,ModbusType,ModbusAddress,Description,MaskBit,Bit,Scale,MinRawRange,"
    "MaxRawRange,MinEngRange,MaxEngRange,Save2History,ItemID";
// The data of columns 2 and 3 is the data type name and then the station.
inline constexpr std::string_view kVariableCsvHeader =
    "id,Name,ModbusID,DataType,ModbusType,ModbusAddress,Description,MaskBit,Bit,Scale,MinRawRange,MaxRawRange,"
    "MinEngRange,MaxEngRange,Save2History,ItemID";

// A CSV file larger than this is not read.
inline constexpr std::size_t kMaxCsvBytes = 64u << 20;

// The header line, then one line per tag numbered from 1. The file is
// replaced whole or not at all; false when it cannot be written.
bool ExportTagsCsv(const std::filesystem::path& path, std::span<const CTagItem* const> tags);
bool ExportVariablesCsv(const std::filesystem::path& path, std::span<const CTagItem* const> tags);

enum class CsvImportResult {
    Imported,
    HeaderMismatch,  // the first line is not the form's header: nothing imported
    Unreadable,      // the file cannot be read (or is too large): nothing imported
};

// Each line after the header fills the target's tag of its name, or an
// earlier line's tag of that name, or a new tag; the tag is then stored at
// its first Modbus address without a conflict test.
CsvImportResult ImportTagsCsv(const std::filesystem::path& path, ITagImportTarget& target);
CsvImportResult ImportVariablesCsv(const std::filesystem::path& path, ITagImportTarget& target);

}  // namespace velmora::tool
