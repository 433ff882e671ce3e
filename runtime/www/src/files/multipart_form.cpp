/*
 * Finds the uploaded file in a multipart body without copying its data. MultipartBoundary takes
 * the boundary out of the Content-Type header, and FindUploadedFile walks the body with it, part
 * by part, until one has a filename. For each part it locates the headers, the data and the next
 * delimiter; PartFileName and HeaderParameter read the headers. The functions share no state, and
 * the result's data points into the caller's body, which must outlive it.
 */
#include "files/multipart_form.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

constexpr std::size_t kMaxBoundary = 70;
// The empty line that ends the headers has to lie within this window too, which leaves 8188 bytes
// before its CR LF CR LF.
constexpr std::size_t kMaxPartHeaders = 8192;

// Strips spaces and tabs only; CR and LF stay. Once a first non-blank is found a last one exists
// as well, so the length cannot wrap around.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of a parameter "name=value" or name="value" in a header value, after the first ";".
std::optional<std::string> HeaderParameter(std::string_view value, std::string_view name) {
    // Here and in the loop, at is the position of the ";" in front of the parameter being read.
    std::size_t at = value.find(';');
    while (at != std::string_view::npos) {
        std::string_view rest = TrimBlanks(value.substr(at + 1));
        const std::size_t equals = rest.find('=');
        const std::string_view key = TrimBlanks(rest.substr(0, equals));
        // Without "=" the key above is the whole rest of the value, so the test for npos keeps a
        // bare word from passing as the parameter.
        if (equals != std::string_view::npos && EqualsIgnoreCase(key, name)) {
            rest = TrimBlanks(rest.substr(equals + 1));
            if (!rest.empty() && rest.front() == '"') {
                const std::size_t close = rest.find('"', 1);
                if (close == std::string_view::npos) return std::nullopt;
                return std::string(rest.substr(1, close - 1));
            }
            return std::string(TrimBlanks(rest.substr(0, rest.find(';'))));
        }
        // Skip a quoted value, which may hold ";".
        std::size_t next = at + 1;
        bool quoted = false;
        for (; next < value.size(); ++next) {
            if (value[next] == '"') quoted = !quoted;
            if (value[next] == ';' && !quoted) break;
        }
        // In form-data; name="a;b"; filename="x.txt" the first ";" is at 9. The scan passes the
        // one at 18, inside quotes, and stops at 21, where the next round finds filename. An
        // unclosed quote runs to the end and finishes the search.
        at = next < value.size() ? next : std::string_view::npos;
    }
    return std::nullopt;
}

// The filename of a part whose headers are given; none when it has none.
std::optional<std::string> PartFileName(std::string_view headers) {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find("\r\n", start);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view line = headers.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsIgnoreCase(TrimBlanks(line.substr(0, colon)), "Content-Disposition")) {
            const std::string_view value = TrimBlanks(line.substr(colon + 1));
            // The first Content-Disposition line decides: another type, or no filename in it,
            // makes the part one without a file, and later lines are not looked at.
            if (!EqualsIgnoreCase(TrimBlanks(value.substr(0, value.find(';'))), "form-data")) return std::nullopt;
            return HeaderParameter(value, "filename");
        }
        start = end + 2;
    }
    return std::nullopt;
}

// The next "CR LF -- boundary" from the position that is followed by "--" or by
// blanks and CR LF, as a delimiter is; bytes that only look like one are data.
std::size_t FindDelimiter(std::string_view body, std::string_view nextDelimiter, std::size_t from) {
    // Searching on from at + 1 passes over a lookalike: with the boundary "ab", data holding CR LF
    // --abc is followed by "c" and stays data.
    for (std::size_t at = body.find(nextDelimiter, from); at != std::string_view::npos;
         at = body.find(nextDelimiter, at + 1)) {
        const std::string_view after = body.substr(at + nextDelimiter.size());
        if (after.substr(0, 2) == "--") return at;
        // If nothing but blanks follows, the search gives npos; min turns that into the size,
        // where substr yields an empty text instead of throwing.
        const std::size_t blanks = std::min(after.find_first_not_of(" \t"), after.size());
        if (after.substr(blanks, 2) == "\r\n") return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (!EqualsIgnoreCase(TrimBlanks(contentType.substr(0, semicolon)), "multipart/form-data")) return std::nullopt;
    const std::optional<std::string> boundary = HeaderParameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > kMaxBoundary) return std::nullopt;
    for (char c : *boundary) {
        // The casts matter where char is signed: bytes from 0x80 up would otherwise be negative.
        // Accepted are 0x20 to 0x7e.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return std::nullopt;
    }
    return boundary;
}

MultipartError FindUploadedFile(std::string_view body, std::string_view boundary, UploadedFile& file) {
    const std::string delimiter = "--" + std::string(boundary);
    const std::string nextDelimiter = "\r\n" + delimiter;
    // The first delimiter must open the body and has no CR LF before it, so it is compared
    // separately; later ones are searched for with their CR LF.
    if (body.substr(0, delimiter.size()) != delimiter) return MultipartError::kMalformed;
    std::size_t at = delimiter.size();
    for (;;) {
        // At the top of each round at stands just behind a delimiter. With the boundary "ab" and a
        // body starting --ab CR LF, at is 4, lineEnd 0 and partStart 6.
        const std::string_view after = body.substr(at);
        if (after.substr(0, 2) == "--") return MultipartError::kNoFile;  // the closing delimiter
        const std::size_t lineEnd = after.find("\r\n");
        if (lineEnd == std::string_view::npos || !TrimBlanks(after.substr(0, lineEnd)).empty()) {
            return MultipartError::kMalformed;
        }
        const std::size_t partStart = at + lineEnd + 2;
        const std::size_t headersEnd = body.substr(partStart, kMaxPartHeaders).find("\r\n\r\n");
        // A part without headers begins with the empty line at once.
        const bool noHeaders = body.substr(partStart, 2) == "\r\n";
        if (headersEnd == std::string_view::npos && !noHeaders) return MultipartError::kMalformed;
        // The case without headers has to win, because an empty line found further on would lie in
        // the data. It skips one CR LF, the other case the CR LF CR LF behind the headers.
        const std::size_t dataStart = noHeaders ? partStart + 2 : partStart + headersEnd + 4;
        // The CR LF before the delimiter belongs to the delimiter, so the data ends in front of
        // it. An empty file has dataEnd equal to dataStart.
        const std::size_t dataEnd = FindDelimiter(body, nextDelimiter, dataStart);
        if (dataEnd == std::string_view::npos) return MultipartError::kMalformed;
        const std::optional<std::string> name =
            noHeaders ? std::nullopt : PartFileName(body.substr(partStart, headersEnd + 2));
        // An empty filename counts as a file here, since the optional holds a value; the caller
        // has to judge the name. The output is filled in only on this path.
        if (name) {
            file.fileName = *name;
            file.data = body.substr(dataStart, dataEnd - dataStart);
            return MultipartError::kNone;
        }
        // Moves past the whole delimiter, so each round starts further on and the loop ends.
        at = dataEnd + nextDelimiter.size();
    }
}

}  // namespace velmora::www
