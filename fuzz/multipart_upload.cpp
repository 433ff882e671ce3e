// An upload as a browser or curl posts it: the Content-Type header's value on
// the first line, the "multipart/form-data" body after it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/multipart_form.h"
#include "support/fuzz_check.h"

using namespace velmora::www;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return 0;
    const std::optional<std::string> boundary = MultipartBoundary(input.substr(0, lineEnd));
    if (!boundary) return 0;
    FUZZ_CHECK(!boundary->empty() && boundary->size() <= 70);
    // A copy of exactly the body, so that a read past it is caught.
    const std::string body(input.substr(lineEnd + 1));
    UploadedFile file;
    if (FindUploadedFile(body, *boundary, file) != MultipartError::kNone) return 0;
    // The file's data lies inside the body.
    FUZZ_CHECK(file.data.data() >= body.data() && file.data.data() + file.data.size() <= body.data() + body.size());
    return 0;
}
