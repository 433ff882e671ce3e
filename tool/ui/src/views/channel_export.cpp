/*
 * Collects a channel's tags into rows and writes them in the format chosen by the file extension.
 * ExportChannelTags is the interactive entry: it asks for a path and hands it to
 * ExportChannelFile, which builds the rows through ChannelTagRows and reports the outcome as a
 * ChannelExport value. The rows point to the channel's own tags, so the channel must stay
 * unchanged while they are in use.
 */
#include "views/channel_export.h"

#include "app/file_dialogs.h"
#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/ascii_case.h"
#include "common/profile_store.h"
#include "exchange/csv_exchange.h"
#include "nodes/channel_node.h"
#include "nodes/device_node.h"

namespace velmora::tool {
namespace {

// Takes a CGroupNode so that groups and devices, which both hold a tag list, can share it. The
// device id is passed in because a group's rows carry that of its device.
void AddTags(std::vector<TreeSheetRow>& rows, const CGroupNode& owner, int deviceId) {
    for (const CTagItem* tag : owner.Tags()) rows.push_back({tag, deviceId});
}

}  // namespace

std::vector<TreeSheetRow> ChannelTagRows(const CChannelNode& channel) {
    std::vector<TreeSheetRow> rows;
    for (const CDeviceNode* device : channel.Devices()) {
        for (const CGroupNode* group : device->Groups()) AddTags(rows, *group, device->DeviceID);
        AddTags(rows, *device, device->DeviceID);
    }
    return rows;
}

ChannelExport ExportChannelFile(const std::filesystem::path& path, const CChannelNode& channel) {
    const std::string extension = path.extension().string();
    const std::vector<TreeSheetRow> rows = ChannelTagRows(channel);
    bool written = false;
    // The extension includes its dot and is empty for a name without one, which ends in
    // kNotWritten.
    if (EqualsIgnoreCase(extension, ".xls")) {
        written = ExportTreeWorkbook(path, rows);
    } else if (EqualsIgnoreCase(extension, ".csv")) {
        // The CSV writer takes bare tags, so the row order is kept but the device ids are dropped.
        std::vector<const CTagItem*> tags;
        for (const TreeSheetRow& row : rows) tags.push_back(row.tag);
        written = ExportTagsCsv(path, tags);
    } else {
        return ChannelExport::kNotWritten;
    }
    return written ? ChannelExport::kWritten : ChannelExport::kFailed;
}

void ExportChannelTags(wxWindow* parent, const CChannelNode& channel) {
    const std::string folder = ReadRegString(kToolCompany, kToolApplication, "Paths", "Open File", "");
    const FileDialogRequest request{UiText(IDS_EXPORT_TITLE), UiText(IDS_TAG_FILE_FILTER),
                                    wxString::FromUTF8(channel.Name + ".xls"), wxString::FromUTF8(folder), true};
    const std::optional<std::filesystem::path> path = AskFilePath(parent, request);
    // Cancel ends here, before any file is touched.
    if (!path) return;
    wxBusyCursor wait;
    // Only kFailed brings up the message; kNotWritten ends quietly.
    if (ExportChannelFile(*path, channel) == ChannelExport::kFailed) {
        UiMessageBox(UiFormat(IDS_EXPORT_FAILED, {path->string()}), "Velmora", wxOK | wxICON_EXCLAMATION, parent);
    }
}

}  // namespace velmora::tool
