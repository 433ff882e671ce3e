#pragma once
// Projects of the configuration tool's model made for the benchmarks.
#include <filesystem>
#include <string>

#include "nodes/project_model.h"
#include "tag/tag_item.h"

namespace velmora::bench {

constexpr int kPlantChannels = 10;
constexpr int kPlantTagsPerDevice = 1000;
constexpr int kPlantVariables = 1000;
constexpr int kPlantDeviceTags = kPlantChannels * kPlantTagsPerDevice;
// What the model counts: the tags, one status tag per device, the variables.
constexpr int kPlantModelTagCount = kPlantChannels * (kPlantTagsPerDevice + 1) + kPlantVariables;
// Drivers, channels and devices: the project tree's nodes.
constexpr int kPlantNodeCount = 1 + 2 * kPlantChannels;

// Driver "Plant" (netmbap) with the channels "Line1" ... "Line10", each with
// the device "Meter" (station 1 ... 10) of 1,000 Word tags "Flow_1" ... at
// holding registers 1 ..., and 1,000 internal variables "Set_1" ... at holding
// registers 1 ... of station 100. The protocol folder must be set.
void BuildPlantProject(tool::CProjectModel& model);
// The plant project written by the model; false with the reason in `error`.
bool WritePlantProject(const std::filesystem::path& file, std::string& error);

// A writable Word tag of a holding register, served at Modbus holding register
// `modbusAddr`; not yet owned.
tool::CTagItem* NewHoldingTag(std::string name, std::string address, int modbusAddr, std::string description);

}  // namespace velmora::bench
