// A project file as the configuration tool opens it: encoding detected from
// the bytes, then the settings, drivers, channels, devices, groups, tags,
// memory tags and scripts read into the tool's model.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/xml_document.h"
#include "nodes/project_model.h"
#include "projectfile/project_file.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CXmlDocument doc;
    if (!doc.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    tool::CProjectModel model;
    tool::LoadProjectXml(model, doc);
    return 0;
}
