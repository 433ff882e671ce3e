/*
 * Opens the dialog that fits a node or tag, either to create one or to edit an existing one. The
 * New methods return the object taken from the dialog after OK, and null after Cancel or when no
 * dialog could be opened; adding it to the project is left to the caller. The Edit functions pause
 * monitoring and hold the model lock while the dialog runs, and mark the document modified only
 * after OK.
 */
#include "dialogs/node_dialogs.h"

#include "dialogs/dlg_channel.h"
#include "dialogs/dlg_device.h"
#include "dialogs/dlg_driver.h"
#include "dialogs/dlg_group.h"
#include "dialogs/dlg_tag.h"
#include "document/doc.h"
#include "tag/tag_item.h"

namespace velmora::tool {

std::unique_ptr<CDriverNode> CNodeDialogs::NewDriver(CProjectModel&) {
    CDoc* doc = CDoc::GetDoc();
    if (!doc) return nullptr;
    CDlgDriver dialog(m_parent, *doc);
    return dialog.ShowModal() == wxID_OK ? dialog.TakeNewDriver() : nullptr;
}

std::unique_ptr<CChannelNode> CNodeDialogs::NewChannel(CDriverNode& driver) {
    CDoc* doc = CDoc::GetDoc();
    if (!doc) return nullptr;
    // The driver's plugin type decides which channel dialog opens; a type that is neither network
    // nor serial gives null without showing anything.
    if (driver.PluginType == kPluginNetwork) {
        CDlgNetWork dialog(m_parent, *doc, driver);
        return dialog.ShowModal() == wxID_OK ? dialog.TakeNewChannel() : nullptr;
    }
    if (driver.PluginType == kPluginSerial) {
        CDlgSerialPort dialog(m_parent, *doc, driver);
        return dialog.ShowModal() == wxID_OK ? dialog.TakeNewChannel() : nullptr;
    }
    return nullptr;
}

std::unique_ptr<CDeviceNode> CNodeDialogs::NewDevice(CChannelNode& channel) {
    CDoc* doc = CDoc::GetDoc();
    if (!doc) return nullptr;
    CDlgDevice dialog(m_parent, *doc, channel);
    return dialog.ShowModal() == wxID_OK ? dialog.TakeNewDevice() : nullptr;
}

std::unique_ptr<CGroupNode> CNodeDialogs::NewGroup(CDeviceNode& device) {
    CDlgGroup dialog(m_parent, device);
    // The new group is taken while the dialog is still alive, as the dialog is a local that goes
    // at the return.
    return dialog.ShowModal() == wxID_OK ? dialog.TakeNewGroup() : nullptr;
}

std::unique_ptr<CTagItem> CNodeDialogs::NewTag(CGroupNode& owner) {
    CDlgTag dialog(m_parent, owner);
    return dialog.ShowModal() == wxID_OK ? dialog.TakeNewTag() : nullptr;
}

namespace {

bool ShowNodeDialog(wxWindow* parent, CDoc& doc, CProjectNode& node) {
    switch (node.GetNodeType()) {
    case kNodeDriver: {
        CDlgDriver dialog(parent, doc, static_cast<CDriverNode&>(node));
        return dialog.ShowModal() == wxID_OK;
    }
    case kNodeChannel:
        // Both channel classes share one node type, so the object's class picks the dialog. A
        // channel of neither class counts as not edited.
        if (auto* network = dynamic_cast<CNetWorkChannel*>(&node)) {
            CDlgNetWork dialog(parent, doc, *network);
            return dialog.ShowModal() == wxID_OK;
        }
        if (auto* serial = dynamic_cast<CSerialPortChannel*>(&node)) {
            CDlgSerialPort dialog(parent, doc, *serial);
            return dialog.ShowModal() == wxID_OK;
        }
        return false;
    case kNodeDevice: {
        CDlgDevice dialog(parent, doc, static_cast<CDeviceNode&>(node));
        return dialog.ShowModal() == wxID_OK;
    }
    // Each remaining node type is cast to CGroupNode without a check, so callers must pass no
    // other class here.
    default: {
        CDlgGroup dialog(parent, static_cast<CGroupNode&>(node));
        return dialog.ShowModal() == wxID_OK;
    }
    }
}

}  // namespace

bool EditNodeProperties(wxWindow* parent, CDoc& doc, CProjectNode& node) {
    // Locals are destroyed in reverse order, so the model lock is released before the pause ends.
    CDoc::MonitorPause pause(doc);
    auto lock = doc.LockModel();
    if (!ShowNodeDialog(parent, doc, node)) return false;
    doc.SetModified(true);
    return true;
}

bool EditTagProperties(wxWindow* parent, CDoc& doc, CTagItem& tag) {
    // Tags whose owner is no group node, or is the variable device, have no properties here: the
    // call returns false without a dialog.
    auto* owner = dynamic_cast<CGroupNode*>(tag.GetOwner());
    if (!owner || owner->IsVariableDevice()) return false;
    CDoc::MonitorPause pause(doc);
    CDlgTag dialog(parent, *owner, tag);
    auto lock = doc.LockModel();
    if (dialog.ShowModal() != wxID_OK) return false;
    doc.SetModified(true);
    return true;
}

}  // namespace velmora::tool
