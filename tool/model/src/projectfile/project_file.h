#pragma once
// The project file: the model written into an XML document and read back, and
// the file itself (UTF-8 byte-order mark, declaration line ended by CR LF,
// the root element), replaced through a temporary file so that a failed save
// never leaves half a project.
#include <filesystem>
#include <string>

namespace velmora {
class CXmlDocument;
}

namespace velmora::tool {

class CProjectModel;

inline constexpr const char* kProjectDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
inline constexpr int kProjectFileVersion = 1;

// Every device first gets its status tag; then the root, the drivers, Vars
// (status tags, then variables) and JSs replace the document's content.
void SaveProjectXml(CProjectModel& model, CXmlDocument& doc);
// Reads the document into the model (which the caller has emptied). A
// document without a root KVZ reads nothing.
void LoadProjectXml(CProjectModel& model, CXmlDocument& doc);

// The text a save writes after the byte-order mark: the declaration line,
// then the document. An upload sends it as it stands.
std::string ProjectText(CProjectModel& model);
// The file's bytes: the UTF-8 byte-order mark and that text.
std::string ProjectFileBytes(CProjectModel& model);
// False, with the reason, when the file cannot be written; the old file stays.
bool SaveProjectFile(CProjectModel& model, const std::filesystem::path& path, std::string& error);
// Reads and parses the file into the document; false, with the reason, when
// it cannot be read or is not well-formed XML (an empty file included).
bool ParseProjectFile(const std::filesystem::path& path, CXmlDocument& doc, std::string& error);

}  // namespace velmora::tool
