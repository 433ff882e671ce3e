/*
 * Turns the name a client sent into a place on disk in two steps. StoredFileName cuts off the
 * folder part and refuses names it will not store; UploadTargetFor then picks the folder and the
 * flags by extension. The second step joins the name to the folder as it stands, so it expects the
 * result of the first.
 */
#include "files/upload_target.h"

#include <algorithm>

#include "common/text_convert.h"

namespace velmora::www {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

// Folds ASCII letters only, so the locale plays no part: "a.b.DLL" gives "dll"; a name without a
// dot, or ending in one, gives an empty text.
std::string LowerExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

}  // namespace

std::optional<std::string> StoredFileName(std::string_view sentName) {
    // Both separators count on every platform: "C:\x\a.xml" gives "a.xml", while "dir/" leaves an
    // empty name.
    const std::size_t slash = sentName.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? sentName : sentName.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes || !IsValidUtf8(name)) {
        return std::nullopt;
    }
    const bool unusable = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == ':' || byte < 0x20 || byte == 0x7f;
    });
    if (unusable) return std::nullopt;
    return std::string(name);
}

std::optional<UploadTarget> UploadTargetFor(const std::string& storedName, const UploadFolders& folders) {
    const std::string extension = LowerExtension(storedName);
    if (extension == "zvp") return UploadTarget{folders.files / kStoredProjectName, false, false};
    if (extension == "so" || extension == "dll") return UploadTarget{folders.files / "Plugin" / storedName, true, true};
    if (extension == "xml") return UploadTarget{folders.files / "Protocol" / storedName, false, false};
    if (extension == "dat") return UploadTarget{folders.database / storedName, false, true, true};
    return std::nullopt;
}

}  // namespace velmora::www
