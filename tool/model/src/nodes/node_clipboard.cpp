/*
 * Copying writes a node into an archive and hands out its bytes. A paste starts from a fresh node
 * made for the target, and ReadWhole fills it from such bytes or destroys it when the reading
 * fails. Devices and groups get their parent before that, since LoadArchive needs it.
 */
#include "nodes/node_clipboard.h"

#include "exchange/archive_stream.h"
#include "log/event_log.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// Reads the node from the whole of the bytes; none when they are not exactly one record.
template <class Node>
std::unique_ptr<Node> ReadWhole(std::unique_ptr<Node> node, std::string_view bytes, const CPasteOptions& options) {
    // PasteChannel passes on whatever CreateChannel gives, so a null node has to stop here, before
    // LoadArchive is called on it.
    if (!node) return nullptr;
    CArchiveReader in(bytes);
    if (!node->LoadArchive(in, options) || !in.AtEnd()) return nullptr;
    return node;
}

}  // namespace

std::string CopyNode(const CProjectNode& node) {
    CArchiveWriter out;
    node.SaveArchive(out);
    // A failed write gives an empty string, so a partial record never leaves this function.
    return out.Ok() ? out.Bytes() : std::string();
}

std::unique_ptr<CDriverNode> PasteDriver(CProjectModel& model, std::string_view bytes) {
    return ReadWhole(std::make_unique<CDriverNode>(model), bytes, {});
}

std::unique_ptr<CChannelNode> PasteChannel(CDriverNode& target, std::string_view bytes) {
    return ReadWhole(target.CreateChannel(), bytes, {});
}

std::unique_ptr<CDeviceNode> PasteDevice(CChannelNode& target, std::string_view bytes) {
    auto device = std::make_unique<CDeviceNode>(target.Model());
    device->SetParent(&target);
    device = ReadWhole(std::move(device), bytes, {.pastingDevice = true});
    if (device) {
        std::string name = device->GetFullName();
        name.pop_back();  // the full name's closing "."
        LogEventFormat(kEventInfo, kStrDevicePasted, {name, device->StationID, std::to_string(device->DeviceID)});
    }
    return device;
}

std::unique_ptr<CGroupNode> PasteGroup(CDeviceNode& target, std::string_view bytes) {
    auto group = std::make_unique<CGroupNode>(target.Model());
    group->SetParent(&target);
    return ReadWhole(std::move(group), bytes, {});
}

}  // namespace velmora::tool
