// The descriptions copied beside the tool offer exactly the register kinds
// the driver framework accepts for each plug-in.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "framework/channel_io.h"
#include "framework/notify.h"
#include "framework/poll_device.h"
#include "framework/revision.h"
#include "nodes/driver_node.h"
#include "nodes/project_model.h"
#include "support/protocol_folder.h"

namespace velmora::tool {
namespace {

using drivers::PluginId;

// The test walks this list, so a new plug-in is checked once it is added here.
constexpr PluginId kPlugins[] = {PluginId::kNetFrame,   PluginId::kNetMbap,   PluginId::kDgramMbap,
                                 PluginId::kSerialFrame, PluginId::kDgramFrame, PluginId::kDgramText,
                                 PluginId::kNetText,     PluginId::kSerialText};
// Areas 0 to 9 are asked for one by one. A description with a kind outside this range is still
// noticed, by the count at the end of the loop.
constexpr int kAreasTried = 10;

// Whether the plug-in's poll device takes a tag of the area.
bool FrameworkAcceptsArea(const drivers::CPluginProfile& profile, int area) {
    drivers::CNotifySinks sinks;
    drivers::CChannelIo io(nullptr, nullptr, profile.revision, sinks);
    drivers::CPollDevice device(io, 1, 0, 0, nullptr);
    return device.AddTag(area, "1", kTypeWord, nullptr) != nullptr;
}

TEST(ShippedDescriptions, OfferTheAreasEachPluginAccepts) {
    testing::ProtocolFolder shipped;
    CProjectModel model;
    for (PluginId id : kPlugins) {
        const drivers::CPluginProfile& profile = drivers::GetPluginProfile(id);
        const std::string name(profile.name);
        CDriverNode driver(model);
        driver.PluginName = name;
        driver.LoadProtocol();
        // Whatever is not serial counts as network, so the datagram plug-ins are expected to have
        // that type as well.
        const int expectedType = profile.transport == drivers::TransportKind::kSerial ? kPluginSerial : kPluginNetwork;
        EXPECT_EQ(driver.PluginType, expectedType) << name;
        EXPECT_FALSE(driver.Defaults.StationID.empty()) << name;

        std::set<std::string> names;
        for (int area = 0; area < kAreasTried; ++area) {
            const CRegisterDef* definition = driver.FindRegisterById(area);
            // Compares both ways: a kind that is offered but refused fails, and so does one that
            // is accepted but not offered.
            EXPECT_EQ(definition != nullptr, FrameworkAcceptsArea(profile, area)) << name << " area " << area;
            if (!definition) continue;
            EXPECT_TRUE(names.insert(definition->RegName).second) << name << " repeats " << definition->RegName;
            const bool inputsOnly = area == drivers::kAreaDiscreteInput || area == drivers::kAreaInputRegister;
            const bool olderWrites = area == drivers::kAreaCoil || area == drivers::kAreaHoldingRegister;
            // With the single raw write style, just coils and holding registers can be written.
            // With another style, everything but the two input areas can, which includes further
            // areas the plug-in accepts.
            const bool writable = profile.revision.write == drivers::WriteStyle::kSingleRaw ? olderWrites : !inputsOnly;
            EXPECT_EQ(definition->Writable, writable ? 1 : 0) << name << " area " << area;
        }
        // The names gathered are those of distinct kinds within the range tried, so a repeated
        // identifier or one beyond the range makes the description's count larger.
        EXPECT_EQ(driver.Registers().size(), names.size()) << name;
    }
}

}  // namespace
}  // namespace velmora::tool
