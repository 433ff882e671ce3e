#pragma once
// The file part of a "multipart/form-data" body, as a browser or curl sends an
// upload. Everything is checked against the body's byte count; the data may
// hold any bytes, zero bytes included.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::www {

// The boundary of a "multipart/form-data" content type (quoted or not, 1 to 70
// characters); none for any other content type.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

struct UploadedFile {
    std::string fileName;   // the filename parameter as sent
    std::string_view data;  // a view into the body
};

enum class MultipartError { kNone, kMalformed, kNoFile };

// The first part that carries a filename. kMalformed when the body does not
// begin with the delimiter, a part's headers are not closed by an empty line
// within 8 KiB, or a part is not closed by a delimiter.
MultipartError FindUploadedFile(std::string_view body, std::string_view boundary, UploadedFile& file);

}  // namespace velmora::www
