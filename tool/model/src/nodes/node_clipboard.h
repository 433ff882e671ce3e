#pragma once
// Copy and paste of project nodes as clipboard bytes. A pasted node is made
// for its target and fitted to it, but not appended: the caller appends it.
// Bytes that end early, run on past the node or hold anything that is not a
// node's record paste nothing.
#include <memory>
#include <string>
#include <string_view>

#include "nodes/project_model.h"

namespace velmora::tool {

std::string CopyNode(const CProjectNode& node);

std::unique_ptr<CDriverNode> PasteDriver(CProjectModel& model, std::string_view bytes);
// A channel of the target driver's kind; none for a driver of no known kind.
std::unique_ptr<CChannelNode> PasteChannel(CDriverNode& target, std::string_view bytes);
// The device takes the station after the target channel's last device and a
// unit no other device serves; both are logged.
std::unique_ptr<CDeviceNode> PasteDevice(CChannelNode& target, std::string_view bytes);
std::unique_ptr<CGroupNode> PasteGroup(CDeviceNode& target, std::string_view bytes);

}  // namespace velmora::tool
