/*
 * Builds a project model of any requested size in memory and saves it as a project file for the
 * load benchmarks. Device tags are spread over channels with one device each, variables over
 * stations, and both are cut into full groups with a smaller last one. The variables come from
 * NewVariables, which also serves callers that need loose tags without a project.
 */
#include "large_project.h"

#include <algorithm>

#include "plant_project.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace velmora::bench {

using namespace velmora::tool;

std::vector<std::unique_ptr<CTagItem>> NewVariables(const std::string& prefix, int count, int station) {
    std::vector<std::unique_ptr<CTagItem>> tags;
    for (int v = 0; v < count; ++v) {
        auto& tag = tags.emplace_back(std::make_unique<CTagItem>());
        tag->Name = prefix + std::to_string(v + 1);
        tag->DataType = kTypeWord;
        tag->ModbusID = station;
        tag->ModbusType = kModbusHoldingRegisters;
        // Addresses run from 1 to 10,000 and then start again, so a larger count would repeat them
        // within the station; WriteLargeProject passes at most 10,000 at a time.
        tag->ModbusAddr = v % kLargeVariablesPerStation + 1;
        tag->Writable = 1;
        tag->Value = std::to_string(v);
        tag->Description = "Sollwert " + std::to_string(v);
    }
    return tags;
}

bool WriteLargeProject(const std::filesystem::path& file, int deviceTags, int variables, std::string& error) {
    CProjectModel model;
    CDriverNode& plant = testing::AddDriver(model, "Plant", "netmbap");
    // Rounds up: 2,500 tags give three devices, the last with 500.
    for (int d = 0; d * kLargeTagsPerDevice < deviceTags; ++d) {
        CDeviceNode& meter = testing::AddDevice(testing::AddChannel(plant, "Line" + std::to_string(d + 1)), "Meter", d + 1);
        std::vector<CTagItem*> tags;
        for (int t = 0; t < kLargeTagsPerDevice && d * kLargeTagsPerDevice + t < deviceTags; ++t)
            tags.push_back(NewHoldingTag("Flow_" + std::to_string(t + 1), std::to_string(t + 1), t + 1,
                                         "Durchfluss " + std::to_string(t)));
        meter.AddTags(tags);
    }
    for (int first = 0; first < variables; first += kLargeVariablesPerStation) {
        // The variable at index 20,000 starts station 103, whose names begin with "Set_103_".
        const int station = kLargeFirstVariableStation + first / kLargeVariablesPerStation;
        std::vector<std::unique_ptr<CTagItem>> batch =
            NewVariables("Set_" + std::to_string(station) + "_", std::min(kLargeVariablesPerStation, variables - first), station);
        model.AddVariables(std::move(batch));
    }
    return SaveProjectFile(model, file, error);
}

}  // namespace velmora::bench
