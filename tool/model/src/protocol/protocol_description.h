#pragma once
// What the tool knows of a driver plug-in: its channel kind, the defaults of
// new channels and devices, and the register kinds its tags may address, read
// from the plug-in's description file "<PluginName>.xml" in the Protocol folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tag/register_def.h"

namespace velmora::tool {

enum PluginType : int {
    kPluginUnknown = 0,  // no description named a channel kind yet
    kPluginNetwork = 1,
    kPluginSerial = 2,
};

struct CProtocolDefaults {
    std::string IP = "192.168.1.100";
    int Port = 502;
    int TimeOut = 1000;
    int BaudIndex = 5;     // 9600
    int DataBitsIndex = 1; // eight
    int StopIndex = 0;
    int Parity = 0;
    int Flow = 0;
    std::string StationID;
    int ShowSwap = 0;
    int IntervalDelay = 50;
    int WriteDelay = 25;
    int WordAdjacentSpan = 0;
    int WordMaxSpan = 0;
    int BitAdjacentSpan = 0;
    int BitMaxSpan = 0;
};

// Non-empty text: the flag is 1 for "TRUE" in any case, else 0; answers true.
// Empty text: the flag is 0; answers false.
bool ParseTrueText(std::string_view text, int& flag);

// True for a name that can only mean a file in the Protocol folder: not empty,
// no folder separators, no "..", no control characters.
bool IsPlainFileTitle(std::string_view name);

// The folder of the description files: Protocol beside the program unless set.
std::filesystem::path GetProtocolFolder();
// An empty path restores the default.
void SetProtocolFolder(std::filesystem::path folder);

// The description files found in the folder, by plug-in name, sorted.
std::vector<std::string> ListProtocolNames();

// Reads the description of the plug-in into the fields. The register kinds are
// replaced (emptied first); the other fields keep their values where the file
// is missing, unreadable or silent. A name that is not a plain file title
// reads nothing.
void ReadProtocolDescription(std::string_view pluginName, int& pluginType, CProtocolDefaults& defaults,
                             std::vector<CRegisterDef>& registers);

}  // namespace velmora::tool
