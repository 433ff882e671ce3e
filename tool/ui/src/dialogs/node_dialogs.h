#pragma once
// The node and tag dialogs as the document and the views open them: create
// mode for the document's New commands, edit mode for Properties.
#include <wx/window.h>

#include <memory>

#include "document/doc_services.h"

namespace velmora::tool {

class CDoc;
class CProjectNode;

class CNodeDialogs : public INodeDialogs {
public:
    // The dialogs open over `parent` and work on the process-wide document.
    explicit CNodeDialogs(wxWindow* parent) : m_parent(parent) {}

    std::unique_ptr<CDriverNode> NewDriver(CProjectModel& model) override;
    std::unique_ptr<CChannelNode> NewChannel(CDriverNode& driver) override;
    std::unique_ptr<CDeviceNode> NewDevice(CChannelNode& channel) override;
    std::unique_ptr<CGroupNode> NewGroup(CDeviceNode& device) override;
    std::unique_ptr<CTagItem> NewTag(CGroupNode& owner) override;

private:
    wxWindow* m_parent;
};

// Properties of a node: the dialog of its kind in edit mode; true on OK,
// after which the document is marked modified.
bool EditNodeProperties(wxWindow* parent, CDoc& doc, CProjectNode& node);
// The tag dialog for a tag of a device or group; true on OK, after which the
// document is marked modified.
bool EditTagProperties(wxWindow* parent, CDoc& doc, CTagItem& tag);

}  // namespace velmora::tool
