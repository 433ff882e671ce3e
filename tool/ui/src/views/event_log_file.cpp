/*
 * Converts between UTF-8 lines in memory and a UTF-16 file. Writing builds the whole file as bytes
 * first and then stores it in one go; reading loads all bytes, checks the mark and cuts the units
 * into lines. Both handle the two bytes of a unit explicitly, so the result does not depend on the
 * machine's byte order.
 */
#include "views/event_log_file.h"

#include <fstream>
#include <iterator>

#include "common/text_convert.h"

namespace velmora::tool {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
// A saved log holds at most 1024 lines; anything far larger is not one.
constexpr std::uintmax_t kMaxReadBytes = 64 * 1024 * 1024;

// The low byte goes first, which turns the mark 0xFEFF into FF FE.
void PutUnit(std::string& bytes, char16_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

}  // namespace

bool WriteUtf16Lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string bytes;
    PutUnit(bytes, kByteOrderMark);
    for (const std::string& line : lines) {
        // A line that cannot be converted is written as an empty one, so the number of lines stays
        // the same.
        const std::u16string wide = Utf8ToWide(line).value_or(u"");
        for (char16_t unit : wide) PutUnit(bytes, unit);
        PutUnit(bytes, u'\r');
        PutUnit(bytes, u'\n');
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors of buffered writes, such as a full disk, while they can still be
    // returned.
    return static_cast<bool>(file.flush());
}

std::optional<std::vector<std::string>> ReadUtf16Lines(const std::filesystem::path& path) {
    std::error_code ec;
    // The size is checked before reading, so a huge file is never loaded into memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxReadBytes) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The casts are needed because char may be signed, and 0xFF would then compare as -1.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
        return std::nullopt;
    std::vector<std::string> lines;
    std::u16string line;
    auto finishLine = [&] {
        // The CR is dropped only at the end of a line, so files with bare LF line ends are read as
        // well.
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(WideToUtf8(line).value_or(""));
        line.clear();
    };
    // Starts behind the mark; the bound i + 1 ignores an odd last byte.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == u'\n')
            finishLine();
        else
            line += unit;
    }
    // Keeps a last line without a line end, while text ending in LF adds no extra empty line.
    if (!line.empty()) finishLine();
    return lines;
}

}  // namespace velmora::tool
