/*
 * Finds a file below the web root and opens it for the caller. The request path is joined to the
 * resolved root, a folder is replaced by its index page, and the outcome is tested for lying
 * inside the root before it is opened. The result starts as 404 with no descriptor, and only an
 * open regular file turns it into 200, so other outcomes leave nothing to close.
 */
#include "web/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

struct TypeOfExtension {
    const char* extension;
    const char* type;
};

// Each extension starts with its dot, so none is the ending of another and the order does not
// matter: "a.shtml" ends in "shtml", not in ".html".
constexpr TypeOfExtension kTypes[] = {
    {".html", "text/html"},           {".htm", "text/html"},
    {".shtml", "text/html"},          {".css", "text/css"},
    {".js", "application/javascript"}, {".json", "application/json"},
    {".xml", "text/xml"},             {".txt", "text/plain"},
    {".csv", "text/csv"},             {".png", "image/png"},
    {".gif", "image/gif"},            {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},          {".ico", "image/x-icon"},
    {".bmp", "image/bmp"},            {".svg", "image/svg+xml"},
    {".pdf", "application/pdf"},      {".zip", "application/zip"},
    {".woff", "application/font-woff"}, {".woff2", "application/font-woff2"},
    {".ttf", "application/font-sfnt"}, {".wav", "audio/x-wav"},
    {".mp3", "audio/mpeg"},
};

// Compares whole path components, so "/srv/www2/a" is not inside "/srv/www" although the texts
// begin alike. The root counts as inside itself.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& root) {
    auto fileIt = file.begin();
    for (auto rootIt = root.begin(); rootIt != root.end(); ++rootIt, ++fileIt) {
        if (fileIt == file.end() || *fileIt != *rootIt) return false;
    }
    return true;
}

}  // namespace

std::string ContentTypeOf(std::string_view name) {
    for (const TypeOfExtension& known : kTypes) {
        const std::string_view extension = known.extension;
        if (name.size() >= extension.size() && EqualsIgnoreCase(name.substr(name.size() - extension.size()), extension)) {
            return known.type;
        }
    }
    return "text/plain";
}

StaticFile OpenStaticFile(const std::filesystem::path& root, std::string_view path, std::string_view indexPage) {
    StaticFile found;
    std::error_code error;
    const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
    if (error) return found;
    // Joining an absolute path would replace the root, so the leading '/' is stripped first:
    // "/a/b.css" is joined as "a/b.css".
    std::filesystem::path wanted = realRoot / std::filesystem::path(std::string(path)).relative_path();
    if (std::filesystem::is_directory(wanted, error)) {
        wanted /= std::string(indexPage);
        if (!std::filesystem::is_regular_file(wanted, error)) {
            found.status = 403;  // no listing
            return found;
        }
    }
    // The path has no ".." left, so it stays below the root; links in the
    // root are followed as the site's own.
    const std::filesystem::path real = wanted.lexically_normal();
    if (!IsInside(real, realRoot) || !std::filesystem::is_regular_file(real, error)) return found;
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0) return found;
    // The name may lead to something else since the check above, so type and size are taken from
    // the open descriptor itself.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return found;
    }
    found.status = 200;
    found.fd = fd;
    found.size = static_cast<std::size_t>(status.st_size);
    found.contentType = ContentTypeOf(real.filename().string());
    return found;
}

}  // namespace velmora::www
