#include "files/path_parts.h"

namespace velmora::tool {

CPathParts::CPathParts(std::string path) : m_path(std::move(path)) {
    const std::size_t slash = m_path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    m_folder = m_path.substr(0, nameStart);
    const std::string name = m_path.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0) {
        m_title = name;
    } else {
        m_title = name.substr(0, dot);
        m_extension = name.substr(dot);
    }
}

}  // namespace velmora::tool
