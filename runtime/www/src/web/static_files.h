#pragma once
// Files of the web root for GET and HEAD: a folder gives its index page and
// never a listing; a path that leads out of the root is not found.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::www {

struct StaticFile {
    int status = 404;  // 200: fd holds the open file
    int fd = -1;
    std::size_t size = 0;
    std::string contentType;
};

// The file for the decoded, normalised path; the caller owns the open fd.
StaticFile OpenStaticFile(const std::filesystem::path& root, std::string_view path, std::string_view indexPage);
// The content type by the name's extension in any letter case.
std::string ContentTypeOf(std::string_view name);

}  // namespace velmora::www
