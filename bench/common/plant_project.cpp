/*
 * Fills a project model with one driver, its channels, one device per channel and a block of
 * internal variables, and can save the result. BuildPlantProject makes the device tags through
 * NewHoldingTag and gives them to each device in one batch. WritePlantProject builds into a fresh
 * local model and hands it to the saver.
 */
#include "plant_project.h"

#include <vector>

#include "projectfile/project_file.h"
#include "support/project_builder.h"

namespace velmora::bench {

using namespace velmora::tool;

// The tag is a raw pointer from new, so the caller must pass it to an owner or delete it.
tool::CTagItem* NewHoldingTag(std::string name, std::string address, int modbusAddr, std::string description) {
    auto* tag = new CTagItem;
    tag->Name = std::move(name);
    tag->RegisterID = 3;
    tag->RegisterName = "Holding Register";
    tag->Writable = 1;
    tag->Address = std::move(address);
    tag->DataType = kTypeWord;
    tag->ModbusType = kModbusHoldingRegisters;
    tag->ModbusAddr = modbusAddr;
    tag->Description = std::move(description);
    return tag;
}

void BuildPlantProject(CProjectModel& model) {
    CDriverNode& plant = testing::AddDriver(model, "Plant", "netmbap");
    for (int c = 0; c < kPlantChannels; ++c) {
        CDeviceNode& meter = testing::AddDevice(testing::AddChannel(plant, "Line" + std::to_string(c + 1)), "Meter", c + 1);
        std::vector<CTagItem*> tags;
        // Names and registers count from 1, descriptions from 0: t = 0 gives Flow_1 at register 1.
        for (int t = 0; t < kPlantTagsPerDevice; ++t)
            tags.push_back(NewHoldingTag("Flow_" + std::to_string(t + 1), std::to_string(t + 1), t + 1,
                                         "Durchfluss Süd " + std::to_string(t)));
        meter.AddTags(tags);
    }
    for (int v = 0; v < kPlantVariables; ++v) {
        auto tag = std::make_unique<CTagItem>();
        tag->Name = "Set_" + std::to_string(v + 1);
        tag->DataType = kTypeWord;
        tag->ModbusID = 100;
        tag->ModbusType = kModbusHoldingRegisters;
        tag->ModbusAddr = v + 1;
        // The value is one below the register: Set_1 at register 1 holds 0.
        tag->Value = std::to_string(v);
        model.AddVariable(std::move(tag));
    }
}

bool WritePlantProject(const std::filesystem::path& file, std::string& error) {
    CProjectModel model;
    BuildPlantProject(model);
    return SaveProjectFile(model, file, error);
}

}  // namespace velmora::bench
