#pragma once
// Loading projects for the tests: from a fixture file or from text, with the
// root settings the tree needs, and log lines captured.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/number_text.h"
#include "common/run_log.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "project/run_project_tree.h"
#include "slavekit/slavekit.h"

namespace velmora::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(VELMORA_SOURCE_DIR) + "/runtime/core/tests/project/fixtures/" + name;
}

// Reads the settings the tree needs from the root, then the tree.
inline void LoadTree(CRunProjectTree& tree, CXmlDocument& doc) {
    doc.ResetPosition();
    if (!doc.FindElement("KVZ")) return;
    tree.Context().settings.Version = ReadIntAttribute(doc, "Version");
    tree.Context().settings.ResetValue = ReadIntAttribute(doc, "ResetValue");
    tree.LoadXml(doc);
}

inline std::unique_ptr<CRunProjectTree> LoadFixture(const std::string& name) {
    auto tree = std::make_unique<CRunProjectTree>();
    CXmlDocument doc;
    if (doc.LoadFile(FixturePath(name))) LoadTree(*tree, doc);
    return tree;
}

inline std::unique_ptr<CRunProjectTree> LoadText(const std::string& xml) {
    auto tree = std::make_unique<CRunProjectTree>();
    CXmlDocument doc;
    if (doc.SetText(xml)) LoadTree(*tree, doc);
    return tree;
}

inline SlaveTagHandle HandleAt(SlaveDeviceHandle unit, int area, int address) {
    return GetTagHandle(unit, static_cast<uint16_t>(area), static_cast<uint16_t>(address));
}

inline SlaveTagHandle HandleOf(const void* object) { return reinterpret_cast<SlaveTagHandle>(object); }

// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        SetRunLogSink([this](int level, const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LogCapture() { SetRunLogSink(nullptr); }
    std::vector<std::pair<int, std::string>> lines;
};

}  // namespace velmora::test
