#pragma once
// A path split into its folder, file title (the name without folder and
// extension) and extension.
#include <string>

namespace velmora::tool {

class CPathParts {
public:
    CPathParts() = default;
    explicit CPathParts(std::string path);

    const std::string& GetPath() const { return m_path; }
    // The folder with its trailing "/", empty when the path has none.
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFileTitle() const { return m_title; }
    // The extension with its ".", empty when the name has none.
    const std::string& GetExtension() const { return m_extension; }

private:
    std::string m_path;
    std::string m_folder;
    std::string m_title;
    std::string m_extension;
};

}  // namespace velmora::tool
