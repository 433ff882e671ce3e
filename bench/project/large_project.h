#pragma once
// Generated projects of many device tags and many internal variables, and the
// tag lists pasted and imported into them.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tag/tag_item.h"

namespace velmora::bench {

// Device tags sit 1,000 to a device, one device per channel, at stations 1 on.
constexpr int kLargeTagsPerDevice = 1000;
// Variables sit 10,000 to a station (a unit's holding registers), from this one on.
constexpr int kLargeVariablesPerStation = 10000;
constexpr int kLargeFirstVariableStation = 101;

// Driver "Plant" (netmbap) with `deviceTags` Word tags "Flow_<n>" of holding
// registers, and `variables` Word memory tags "Set_<n>"; the protocol folder
// must be set. False with the reason in `error`.
bool WriteLargeProject(const std::filesystem::path& file, int deviceTags, int variables, std::string& error);

// `count` Word memory tags "<prefix><n>" of station `station`, at holding
// registers 1 on; not yet owned.
std::vector<std::unique_ptr<tool::CTagItem>> NewVariables(const std::string& prefix, int count, int station);

}  // namespace velmora::bench
