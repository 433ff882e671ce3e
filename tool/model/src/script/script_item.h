#pragma once
// One JavaScript logic script of the project: when it runs and its text.
#include <string>

namespace velmora {
class CXmlDocument;
}

namespace velmora::tool {

enum ScriptExecuteType : int {
    kScriptCycle = 0,   // every Interval
    kScriptChange = 1,  // when the tag named by TagName changes
    kScriptAtTime = 2,  // daily at AtTime
};

class CScriptItem {
public:
    std::string JSName = "JS1";
    std::string Description;
    int Interval = 1000;  // milliseconds
    std::string Script;
    int ExecuteType = kScriptCycle;
    std::string TagName;
    std::string AtTime;  // "%H:%M:%S"

    // The current element is the script's element.
    void ReadXml(CXmlDocument& doc);
    // Adds a script element after the current one; the text loses its
    // surrounding blanks, in the item too.
    void WriteXml(CXmlDocument& doc);
};

}  // namespace velmora::tool
