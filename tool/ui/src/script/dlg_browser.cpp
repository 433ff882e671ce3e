/*
 * Fills a tree once from the project model and answers a click on a node by copying its tags into
 * a list, where a double click takes one tag's full name into the result. The tree items hold
 * references to model nodes and m_shown points at the device or group last clicked, so these nodes
 * must stay in the project while the dialog is open. Each walk over the model holds the model
 * lock. List rows follow the order of the tags, which is how a row number leads back to its tag.
 */
#include "script/dlg_browser.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "document/doc.h"
#include "nodes/channel_node.h"
#include "nodes/device_node.h"
#include "nodes/driver_node.h"
#include "nodes/group_node.h"
#include "tag/tag_item.h"
#include "views/tag_type_texts.h"

namespace velmora::tool {

namespace {

constexpr long kListStyle = wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES;

// The tree item's project node.
class CNodeData : public wxTreeItemData {
public:
    explicit CNodeData(CProjectNode& node) : node(node) {}
    CProjectNode& node;
};

// The position in this array is the number ImageOf answers, so inserting or removing an entry
// shifts the icons after it. The caller has to take ownership of the list.
wxImageList* TreeImages() {
    const wxArtID art[] = {wxART_HARDDISK, wxART_EXECUTABLE_FILE, wxART_GO_FORWARD, wxART_FOLDER,
                           wxART_FOLDER_OPEN, wxART_NORMAL_FILE,   wxART_REPORT_VIEW, wxART_GO_HOME};
    auto* images = new wxImageList(16, 16, true, 8);
    for (const wxArtID& id : art) images->Add(wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16)));
    return images;
}

}  // namespace

int CDlgBrowser::ImageOf(const CProjectNode& node, bool monitoring) {
    switch (node.GetNodeType()) {
    case kNodeDriver:
        return monitoring ? 1 : 0;
    case kNodeChannel:
        return node.GetDriver() != nullptr && node.GetDriver()->PluginType == kPluginNetwork ? 7 : 2;
    case kNodeDevice:
        return 3;
    default:
        return 5;
    }
}

CDlgBrowser::CDlgBrowser(wxWindow* parent, CDoc& doc)
    : CDlgReSizeBase(parent, IDD_BROWSER, UiLabel("Select External Tag")), m_doc(doc) {
    wxBusyCursor wait;
    m_tree = new wxTreeCtrl(this, IDC_BROWSER_TREE, wxDefaultPosition, wxSize(200, 400),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
    // AssignImageList, unlike SetImageList, makes the tree the owner that deletes the list.
    m_tree->AssignImageList(TreeImages());
    m_tags = new wxListCtrl(this, IDC_BROWSER_TAGS, wxDefaultPosition, wxSize(740, 280), kListStyle);
    // The order must match the column numbers ShowNode writes to. The widths 60 + 180 + 80 + 120 +
    // 120 + 180 add up to 740, the list's starting width.
    const struct {
        wxString heading;
        int width;
    } columns[] = {{UiLabel("ID"), 60},
                   {UiText(IDS_JS_ITEM_ID), 180},
                   {UiText(IDS_JS_DATA_TYPE), 80},
                   {UiText(IDS_JS_MODBUS_TYPE), 120},
                   {UiText(IDS_JS_MODBUS_ADDRESS), 120},
                   {UiText(IDS_JS_DESCRIPTION), 180}};
    for (const auto& c : columns) m_tags->AppendColumn(c.heading, wxLIST_FORMAT_LEFT, c.width);
    m_chosen = new wxListCtrl(this, IDC_BROWSER_CHOSEN, wxDefaultPosition, wxSize(740, 100), kListStyle);
    m_chosen->AppendColumn(UiText(IDS_JS_SELECTED_TAG), wxLIST_FORMAT_LEFT, 600);
    auto* ok = new wxButton(this, wxID_OK, UiLabel("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, UiLabel("Cancel"));

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_tags, 1, wxEXPAND | wxBOTTOM, 6);
    right->Add(m_chosen, 0, wxEXPAND);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(m_tree, 0, wxEXPAND | wxRIGHT, 6);
    lists->Add(right, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(lists, 1, wxEXPAND | wxALL, 6);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    // This deletes the sizer once it has given the controls their fitted places. Left attached, it
    // would lay them out again at each resize and work against the anchors set below.
    SetSizer(nullptr);

    InitResizeBase();
    AddAnchor(ok, kMoveBottom, kSizeNone);
    AddAnchor(cancel, kMoveRightBottom, kSizeNone);
    AddAnchor(m_tree, kMoveNone, kSizeHeight);
    AddAnchor(m_tags, kMoveNone, kSizeWidth);
    AddAnchor(m_chosen, kMoveNone, kSizeBoth);
    AddColumnSplitter(m_tree, m_tags);
    AddColumnSplitter(m_tree, m_chosen);
    AddRowSplitter(m_tags, m_chosen);

    FillTree();
    // The second press of a quick pair arrives as a double-click event instead of another
    // left-down, so both are bound; otherwise the tag list could miss a click.
    m_tree->Bind(wxEVT_LEFT_DOWN, &CDlgBrowser::OnTreeClick, this);
    m_tree->Bind(wxEVT_LEFT_DCLICK, &CDlgBrowser::OnTreeClick, this);
    m_tags->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { ChooseTag(event.GetIndex()); });
    m_chosen->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ClearChoice(); });
    CentreOnParent();
}

void CDlgBrowser::FillTree() {
    auto lock = m_doc.LockModel();
    // Read once, so the driver icons agree with each other; they are not refreshed while the
    // dialog is open.
    const bool monitoring = m_doc.IsMonitoring();
    m_tree->Freeze();
    const wxTreeItemId root = m_tree->AddRoot("");
    auto add = [this, monitoring](const wxTreeItemId& parent, CProjectNode& node) {
        const int image = ImageOf(node, monitoring);
        // The same image serves the normal and the selected state. The tree item owns and deletes
        // the CNodeData, but not the node it refers to.
        return m_tree->AppendItem(parent, wxString::FromUTF8(node.Name), image, image, new CNodeData(node));
    };
    for (CDriverNode* driver : m_doc.Model().Drivers()) {
        const wxTreeItemId driverItem = add(root, *driver);
        for (CChannelNode* channel : driver->Channels()) {
            const wxTreeItemId channelItem = add(driverItem, *channel);
            for (CDeviceNode* device : channel->Devices()) {
                const wxTreeItemId deviceItem = add(channelItem, *device);
                for (CGroupNode* group : device->Groups()) add(deviceItem, *group);
            }
        }
    }
    m_tree->Thaw();
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = m_tree->GetFirstChild(root, cookie);
    // Selecting fills no tag list, since the tree's handlers react to mouse clicks and not to a
    // changed selection.
    if (first.IsOk()) m_tree->SelectItem(first);
}

void CDlgBrowser::OnTreeClick(wxMouseEvent& event) {
    // Without Skip the tree would not get the click and could neither select nor expand the item.
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(event.GetPosition(), flags);
    // ONITEM covers the icon and the label, so a click on the expand button or beside the text
    // leaves the tag list as it is.
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM) != 0) ShowNode(item);
}

void CDlgBrowser::ShowNode(const wxTreeItemId& item) {
    const auto* data = dynamic_cast<CNodeData*>(m_tree->GetItemData(item));
    if (data == nullptr) return;
    auto lock = m_doc.LockModel();
    m_tags->Freeze();
    m_tags->DeleteAllItems();
    const int type = data->node.GetNodeType();
    // The cast is unchecked and rests on the node type just read; a device is read through the
    // same group interface as a group. For a driver or channel the pointer becomes null and the
    // list stays empty.
    m_shown = type == kNodeDevice || type == kNodeGroup ? static_cast<const CGroupNode*>(&data->node) : nullptr;
    if (m_shown != nullptr) {
        long row = 0;
        for (const CTagItem* tag : m_shown->Tags()) {
            m_tags->InsertItem(row, std::to_string(row + 1));
            m_tags->SetItem(row, 1, wxString::FromUTF8(tag->Name));
            m_tags->SetItem(row, 2, wxString::FromUTF8(ShownDataType(*tag)));
            m_tags->SetItem(row, 3, wxString::FromUTF8(ShownModbusType(*tag)));
            m_tags->SetItem(row, 4, tag->GetModbusAddrText());
            m_tags->SetItem(row, 5, wxString::FromUTF8(tag->Description));
            ++row;
        }
    }
    m_tags->Thaw();
}

void CDlgBrowser::ChooseTag(long row) {
    auto lock = m_doc.LockModel();
    // The row is used directly as an index into the tags, so it is checked against the present
    // count under the lock. Row 0 is the first tag, shown with ID 1.
    if (m_shown == nullptr || row < 0 || static_cast<size_t>(row) >= m_shown->Tags().GetCount()) return;
    const std::string name = m_shown->Tags().GetAt(static_cast<size_t>(row))->GetFullName();
    m_chosen->DeleteAllItems();
    m_chosen->InsertItem(0, wxString::FromUTF8(name));
    m_chosen->EnsureVisible(0);
    m_result = "'" + name + "'";
}

void CDlgBrowser::ClearChoice() {
    const long row = m_chosen->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0) m_chosen->DeleteItem(row);
    m_result.clear();
}

}  // namespace velmora::tool
