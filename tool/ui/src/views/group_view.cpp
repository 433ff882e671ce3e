/*
 * Mirrors the document's drivers, channels, devices and groups in a tree control and runs the
 * editing commands on the selected node. Node items are added and removed only in OnUpdate, when a
 * hint arrives. Each item carries a reference to its node and the node keeps the item's id in
 * TreeItem, so lookups work both ways without a search. Clicks go the other way, to
 * CDoc::SelectNode, while m_selecting keeps selections made by code from echoing back. A command
 * goes through Run, which asks IsNodeCommand and CanRun first.
 */
#include "views/group_view.h"

#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "exchange/node_tag_target.h"
#include "exchange/tag_clipboard.h"
#include "frame/command_ids.h"
#include "log/clipboard_formats.h"
#include "nodes/channel_node.h"
#include "nodes/node_clipboard.h"
#include "views/channel_export.h"
#include "views/clipboard_block.h"

namespace velmora::tool {
namespace {

// The values are positions in the list built by MakeImages, so its art array must keep the same
// order. Slots 4 and 6 have no name here but still need an entry: without slot 6 the last picture
// would move to position 6 and kImageNetworkChannel = 7 would point past the end.
enum NodeImage : int {
    kImageDriver = 0,
    kImageDriverMonitoring = 1,
    kImageSerialChannel = 2,
    kImageDevice = 3,
    kImageGroup = 5,
    kImageNetworkChannel = 7,
    kImageCount = 8,
};

// The tree control owns this object and deletes it with the item. The node is only referenced, so
// the item must not outlive it in use.
class NodeData : public wxTreeItemData {
public:
    explicit NodeData(CProjectNode& node) : node(node) {}
    CProjectNode& node;
};

wxImageList* MakeImages() {
    const wxSize size(16, 16);
    const wxArtID art[kImageCount] = {wxART_HARDDISK,        wxART_TIP,    wxART_FLOPPY,      wxART_EXECUTABLE_FILE,
                                      wxART_NORMAL_FILE,     wxART_FOLDER, wxART_NORMAL_FILE, wxART_GO_HOME};
    auto* images = new wxImageList(size.x, size.y, true, kImageCount);
    for (const wxArtID& id : art) images->Add(wxArtProvider::GetBitmap(id, wxART_OTHER, size));
    return images;
}

// Separate formats for network and serial channels let CanRun offer a paste only under a driver of
// the matching plugin type. The nullptr passes through FormatOf to CopySelected, which then leaves
// the clipboard alone.
const char* ChannelFormat(const CChannelNode& channel) {
    switch (channel.GetPluginType()) {
        case kPluginNetwork:
            return kClipboardNetWork;
        case kPluginSerial:
            return kClipboardSerialPort;
        default:
            return nullptr;
    }
}

// The clipboard format a node is copied under; none for a channel of no known kind.
const char* FormatOf(const CProjectNode& node) {
    switch (node.GetNodeType()) {
        case kNodeDriver:
            return kClipboardDriver;
        case kNodeChannel:
            return ChannelFormat(static_cast<const CChannelNode&>(node));
        case kNodeDevice:
            return kClipboardDevice;
        default:
            return kClipboardGroup;
    }
}

}  // namespace

// Keep this list in step with the cases of CanRun and Run: an id missing here is refused by Run
// before its case is reached.
bool CGroupView::IsNodeCommand(int id) {
    switch (id) {
        case ID_NEW_DRIVER:
        case ID_NEW_CHANNEL:
        case ID_NEW_DEVICE:
        case ID_NEW_GROUP:
        case ID_NODE_PROPERTIES:
        case ID_EDIT_DELETE:
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_PASTE:
        case ID_CHANNEL_EXPORT:
            return true;
        default:
            return false;
    }
}

CGroupView::CGroupView(wxWindow* parent, CDoc& doc, ViewNotifier notifyViews)
    : wxTreeCtrl(parent, IDC_PROJECT_TREE, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE),
      m_doc(doc),
      m_notifyViews(std::move(notifyViews)) {
    // AssignImageList takes ownership, so the list from MakeImages is deleted with the control;
    // SetImageList would leave that to the caller.
    AssignImageList(MakeImages());
    // The hidden root has no NodeData, so drivers show as top-level items and code that reads item
    // data has to accept null.
    AddRoot(wxString());
    Bind(wxEVT_TREE_SEL_CHANGED, &CGroupView::OnSelectionChanged, this);
    Bind(wxEVT_RIGHT_DOWN, &CGroupView::OnRightDown, this);
    Bind(wxEVT_TREE_KEY_DOWN, &CGroupView::OnKeyDown, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CGroupView::OnActivated, this);
}

// A driver's picture depends on the monitoring state, so it has to be worked out again when that
// changes. Every channel that is not a network one gets the serial picture, including kinds that
// ChannelFormat has no format for.
int CGroupView::ImageOf(const CProjectNode& node) const {
    switch (node.GetNodeType()) {
        case kNodeDriver:
            return m_doc.IsMonitoring() ? kImageDriverMonitoring : kImageDriver;
        case kNodeChannel:
            return static_cast<const CChannelNode&>(node).GetPluginType() == kPluginNetwork ? kImageNetworkChannel
                                                                                            : kImageSerialChannel;
        case kNodeDevice:
            return kImageDevice;
        default:
            return kImageGroup;
    }
}

wxTreeItemId CGroupView::Insert(const wxTreeItemId& parent, CProjectNode& node) {
    const int image = ImageOf(node);
    const wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(node.Name), image, image, new NodeData(node));
    // Sorting moves items but keeps their ids valid, so the id can still be stored afterwards.
    SortChildren(parent);
    // The opaque id is kept as an integer, so the node needs no tree control type. ItemOf turns it
    // back.
    node.TreeItem = reinterpret_cast<uintptr_t>(item.GetID());
    return item;
}

// Inserts the node before its children, because they need its item as their parent. The recursion
// follows the levels driver, channel, device, group and ends at the group.
void CGroupView::InsertSubtree(const wxTreeItemId& parent, CProjectNode& node) {
    const wxTreeItemId item = Insert(parent, node);
    switch (node.GetNodeType()) {
        case kNodeDriver:
            for (CChannelNode* channel : static_cast<CDriverNode&>(node).Channels()) InsertSubtree(item, *channel);
            break;
        case kNodeChannel:
            for (CDeviceNode* device : static_cast<CChannelNode&>(node).Devices()) InsertSubtree(item, *device);
            break;
        case kNodeDevice:
            for (CGroupNode* group : static_cast<CDeviceNode&>(node).Groups()) InsertSubtree(item, *group);
            break;
        default:
            break;
    }
}

wxTreeItemId CGroupView::ItemOf(const CProjectNode& node) const {
    return wxTreeItemId(reinterpret_cast<void*>(node.TreeItem));
}

CProjectNode* CGroupView::SelectedNode() const {
    // The current item stays after UnselectAll; only a selected one counts.
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk() || !IsSelected(item)) return nullptr;
    auto* data = dynamic_cast<NodeData*>(GetItemData(item));
    return data ? &data->node : nullptr;
}

// A null node, or one without an item, changes neither the selection nor the bold mark.
void CGroupView::SelectNode(const CProjectNode* node) {
    const wxTreeItemId item = node ? ItemOf(*node) : wxTreeItemId();
    if (!item.IsOk()) return;
    // SelectItem raises the selection event before it returns. The flag makes OnSelectionChanged
    // ignore it; otherwise a hint from the document would call straight back into the document.
    m_selecting = true;
    SelectItem(item);
    EnsureVisible(item);
    m_selecting = false;
    // One item at a time is bold, and remembering it avoids a scan of the tree: going from A to B
    // clears A, then marks B. Clearing the selection in OnRightDown leaves the mark in place.
    if (m_bold.IsOk() && m_bold != item) SetItemBold(m_bold, false);
    SetItemBold(item, true);
    m_bold = item;
}

// Handles the children of the item, not the item itself, so a call with the root covers all nodes
// and skips the hidden root. Labels are rewritten too, which is how a name changed in the
// properties dialog gets shown.
void CGroupView::RefreshImages(const wxTreeItemId& item) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        if (auto* data = dynamic_cast<NodeData*>(GetItemData(child))) {
            SetItemImage(child, ImageOf(data->node));
            SetItemText(child, wxString::FromUTF8(data->node.Name));
        }
        RefreshImages(child);
    }
}

void CGroupView::OnUpdate(int hint, const void* object) {
    // The hint decides what the pointer means, so node may be used only in cases that carry a
    // node. kHintTagsAdded, for one, carries an array of tag pointers; it ends in the default
    // case, where node is not touched.
    auto* node = static_cast<CProjectNode*>(const_cast<void*>(object));
    switch (hint) {
        case kHintDriverCreated:
            Insert(GetRootItem(), *node);
            SelectNode(node);
            MakeSelectionCurrent();
            break;
        case kHintDriverAdded:
            // Unlike a created driver, an added one may arrive with channels below it, so the
            // whole subtree is inserted.
            InsertSubtree(GetRootItem(), *node);
            SelectNode(node);
            MakeSelectionCurrent();
            break;
        case kHintChannelCreated:
        case kHintDeviceCreated:
        case kHintGroupCreated:
            // A node from a dialog comes before it joins its parent, which is
            // the selected node the command was given for.
            Insert(node->GetParent() ? ItemOf(*node->GetParent()) : GetSelection(), *node);
            SelectNode(node);
            MakeSelectionCurrent();
            break;
        case kHintChannelPasted:
        case kHintDevicePasted:
            if (node->GetParent()) InsertSubtree(ItemOf(*node->GetParent()), *node);
            SelectNode(node);
            MakeSelectionCurrent();
            break;
        case kHintDriverSelected:
        case kHintChannelSelected:
        case kHintDeviceSelected:
        case kHintGroupSelected:
            SelectNode(node);
            Refresh();
            break;
        case kHintDriverRemoved:
        case kHintChannelRemoved:
        case kHintDeviceRemoved:
        case kHintGroupRemoved:
            if (const wxTreeItemId item = ItemOf(*node); item.IsOk()) {
                // Forget the bold item if it is the one being deleted or a direct child, or the
                // next SelectNode would use a dead id. This has to come before Delete, because
                // GetItemParent needs a living item.
                if (m_bold == item || (m_bold.IsOk() && GetItemParent(m_bold) == item)) m_bold = wxTreeItemId();
                Delete(item);
                // ItemOf now gives an item that is not ok, so a second removal hint for this node
                // does nothing.
                node->TreeItem = 0;
            }
            break;
        case kHintProjectLoaded: {
            for (CDriverNode* driver : m_doc.Model().Drivers()) InsertSubtree(GetRootItem(), *driver);
            wxTreeItemIdValue cookie;
            // m_selecting is off here on purpose: the event reaches OnSelectionChanged, which
            // makes the first driver the document's current node. An empty project selects
            // nothing.
            if (const wxTreeItemId first = GetFirstChild(GetRootItem(), cookie); first.IsOk()) SelectItem(first);
            break;
        }
        case kHintContentsCleared:
            // The remembered id belongs to the old contents, and SelectNode must not try to unbold
            // it later.
            m_bold = wxTreeItemId();
            break;
        case kHintMonitoringChanged:
            RefreshImages(GetRootItem());
            break;
        default:
            break;
    }
}

void CGroupView::MakeSelectionCurrent() {
    // Once the new node has joined its parent: the document's current node,
    // so the commands and the tag view follow the selection.
    CallAfter([this] {
        // This runs later from the event loop, so the selection is read again and may be gone by
        // then. A node that is already current is not selected twice.
        if (CProjectNode* node = SelectedNode(); node && node != m_doc.GetCurrentNode()) m_doc.SelectNode(node);
    });
}

void CGroupView::OnSelectionChanged(wxTreeEvent& event) {
    if (m_selecting) return;
    auto* data = dynamic_cast<NodeData*>(GetItemData(event.GetItem()));
    if (data) m_doc.SelectNode(&data->node);
}

bool CGroupView::CanRun(int id) const {
    const CProjectNode* node = SelectedNode();
    // -1 means that nothing is selected, which the paste rules below treat as a case of its own.
    const int kind = node ? node->GetNodeType() : -1;
    switch (id) {
        case ID_NEW_DRIVER:
            return true;
        case ID_NEW_CHANNEL:
            return kind == kNodeDriver;
        case ID_NEW_DEVICE:
        case ID_CHANNEL_EXPORT:
            return kind == kNodeChannel;
        case ID_NEW_GROUP:
            return kind == kNodeDevice;
        case ID_NODE_PROPERTIES:
            // Without an editor from SetPropertiesEditor the command stays off.
            return node && m_editProperties;
        case ID_EDIT_DELETE:
        case ID_EDIT_CUT:
            return node != nullptr;
        case ID_EDIT_COPY:
            return node && !m_doc.IsMonitoring();
        case ID_EDIT_PASTE:
            // What may be pasted depends on the selected kind. With a serial driver selected and
            // just a network channel on the clipboard, channelFormat is kClipboardSerialPort, both
            // tests fail and the result is false.
            switch (kind) {
                case -1:
                    return ClipboardOffers(kClipboardDriver);
                case kNodeDriver: {
                    const char* channelFormat =
                        static_cast<const CDriverNode*>(node)->PluginType == kPluginNetwork ? kClipboardNetWork
                                                                                            : kClipboardSerialPort;
                    return ClipboardOffers(kClipboardDriver) || ClipboardOffers(channelFormat);
                }
                case kNodeChannel:
                    return ClipboardOffers(kClipboardDevice);
                case kNodeDevice:
                    return ClipboardOffers(kClipboardDevice) || ClipboardOffers(kClipboardGroup) ||
                           ClipboardOffers(kClipboardItem);
                default:
                    return ClipboardOffers(kClipboardItem);
            }
        default:
            return false;
    }
}

bool CGroupView::Run(int id) {
    // The casts below rely on this check: ID_NEW_CHANNEL, for example, passes only with a driver
    // selected. ID_NEW_DRIVER and ID_EDIT_PASTE can pass with node null, so their cases must not
    // dereference it.
    if (!IsNodeCommand(id) || !CanRun(id)) return false;
    CProjectNode* node = SelectedNode();
    switch (id) {
        case ID_NEW_DRIVER:
            m_doc.OnNewDriver();
            break;
        case ID_NEW_CHANNEL:
            m_doc.NewChannel(static_cast<CDriverNode&>(*node));
            break;
        case ID_NEW_DEVICE:
            m_doc.NewDevice(static_cast<CChannelNode&>(*node));
            break;
        case ID_NEW_GROUP:
            m_doc.NewGroup(static_cast<CDeviceNode&>(*node));
            break;
        case ID_NODE_PROPERTIES:
            EditProperties();
            break;
        case ID_EDIT_DELETE:
            DeleteSelected();
            break;
        case ID_EDIT_CUT:
            // The copy has to come first, while the node is still there to be read.
            CopySelected();
            DeleteSelected();
            break;
        case ID_EDIT_COPY:
            CopySelected();
            break;
        case ID_EDIT_PASTE:
            Paste();
            break;
        case ID_CHANNEL_EXPORT:
            ExportChannel();
            break;
        default:
            return false;
    }
    return true;
}

void CGroupView::EditProperties() {
    CProjectNode* node = SelectedNode();
    // Checked again because OnKeyDown and OnActivated call this method without going through
    // CanRun.
    if (!node || !m_editProperties) return;
    wxBusyCursor wait;
    // Held by scope, so it covers the dialog and the refresh and ends on every return path, a
    // cancelled dialog included.
    CDoc::MonitorPause pause(m_doc);
    if (!m_editProperties(*node)) return;
    RefreshImages(GetRootItem());
    m_doc.SetModified(true);
}

// Asks the document to remove the node; the item goes when OnUpdate gets the removal hint. The
// node must not be used after the call, since it may no longer exist.
void CGroupView::DeleteSelected() {
    CProjectNode* node = SelectedNode();
    if (!node) return;
    switch (node->GetNodeType()) {
        case kNodeDriver:
            m_doc.RemoveDriver(static_cast<CDriverNode*>(node));
            break;
        case kNodeChannel:
            m_doc.RemoveChannel(static_cast<CChannelNode*>(node));
            break;
        case kNodeDevice:
            m_doc.RemoveDevice(static_cast<CDeviceNode*>(node));
            break;
        default:
            m_doc.RemoveGroup(static_cast<CGroupNode*>(node));
            break;
    }
}

void CGroupView::CopySelected() {
    const CProjectNode* node = SelectedNode();
    const char* format = node ? FormatOf(*node) : nullptr;
    if (!format) return;
    wxBusyCursor wait;
    const std::string bytes = CopyNode(*node);
    // An empty result is not put, so the earlier clipboard contents stay.
    if (!bytes.empty()) PutClipboardBlock(format, bytes);
}

// Tries the formats from driver down to tags, and the first one that also fits the selection wins;
// a driver block is taken whatever is selected. Nodes are built outside the model, attached under
// the lock and announced after it is released. A block that yields no node returns before the
// model is changed.
void CGroupView::Paste() {
    wxBusyCursor wait;
    CProjectNode* node = SelectedNode();
    CProjectModel& model = m_doc.Model();
    if (auto bytes = GetClipboardBlock(kClipboardDriver)) {
        std::unique_ptr<CDriverNode> driver = PasteDriver(model, *bytes);
        if (!driver) return;
        // A second driver with the same plugin is refused. The pasted one is still owned here and
        // is destroyed on return.
        if (m_doc.HasDriverWithPlugin(driver->PluginName)) {
            UiMessageBox(UiText(IDS_DRIVER_EXISTS), "Velmora", wxOK | wxICON_EXCLAMATION, this);
            return;
        }
        driver->LoadProtocol();
        m_doc.AddDriver(std::move(driver), true);
        return;
    }
    const int kind = node ? node->GetNodeType() : -1;
    // A selected channel counts as well: its driver receives the pasted channel. For a device or
    // group this stays null, and the channel branch is skipped without reading the clipboard.
    CDriverNode* driver = kind == kNodeDriver || kind == kNodeChannel ? node->GetDriver() : nullptr;
    const char* channelFormat = driver && driver->PluginType == kPluginNetwork ? kClipboardNetWork : kClipboardSerialPort;
    if (auto bytes = driver ? GetClipboardBlock(channelFormat) : std::nullopt) {
        std::unique_ptr<CChannelNode> channel = PasteChannel(*driver, *bytes);
        if (!channel) return;
        // The move below empties the unique_ptr, so the address for the hint is taken first.
        CChannelNode* added = channel.get();
        {
            // The inner block ends the lock right after the attach, so the views handle the hint
            // without it being held here.
            auto lock = m_doc.LockModel();
            driver->AddChannel(std::move(channel));
        }
        m_notifyViews(kHintChannelPasted, added);
    } else if (CChannelNode* channel = node ? node->GetChannel() : nullptr;
               channel && kind != kNodeGroup && ClipboardOffers(kClipboardDevice)) {
        // The clipboard can change between the offer test and this read; a block that has vanished
        // is then treated as empty input.
        std::unique_ptr<CDeviceNode> device = PasteDevice(*channel, GetClipboardBlock(kClipboardDevice).value_or(""));
        if (!device) return;
        CDeviceNode* added = device.get();
        {
            auto lock = m_doc.LockModel();
            channel->AddDevice(std::move(device));
        }
        m_notifyViews(kHintDevicePasted, added);
    } else if (CDeviceNode* device = node ? node->GetDevice() : nullptr; device && ClipboardOffers(kClipboardGroup)) {
        std::unique_ptr<CGroupNode> group = PasteGroup(*device, GetClipboardBlock(kClipboardGroup).value_or(""));
        if (!group) return;
        CGroupNode* added = group.get();
        {
            auto lock = m_doc.LockModel();
            device->AddGroup(std::move(group));
        }
        // A group has no child items, so the created hint serves for a paste too.
        m_notifyViews(kHintGroupCreated, added);
    } else if (auto* owner = dynamic_cast<CGroupNode*>(node); owner && ClipboardOffers(kClipboardItem)) {
        CNodeTagTarget target(*owner);
        std::vector<CTagItem*> tags;
        {
            // Here the lock covers the paste itself, because PasteTags is given a target on the
            // live group rather than building something apart.
            auto lock = m_doc.LockModel();
            tags = PasteTags(GetClipboardBlock(kClipboardItem).value_or(""), target);
        }
        if (tags.empty()) return;
        // The hint carries a bare pointer without a count, so a null entry marks the end: two tags
        // go out as {t1, t2, nullptr}. The array dies with this branch, so receivers must not keep
        // the pointer.
        tags.push_back(nullptr);
        m_notifyViews(kHintTagsAdded, tags.data());
    } else {
        return;
    }
    m_doc.SetModified(true);
}

void CGroupView::ExportChannel() {
    // The cast gives null both for no selection and for a node that is not a channel, and then
    // nothing is exported.
    if (const auto* channel = dynamic_cast<const CChannelNode*>(SelectedNode())) ExportChannelTags(this, *channel);
}

std::vector<int> CGroupView::ContextCommands() const {
    const CProjectNode* node = SelectedNode();
    const std::vector<int> editing = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0, ID_NODE_PROPERTIES};
    std::vector<int> commands;
    switch (node ? node->GetNodeType() : -1) {
        case -1:
            commands = {ID_NEW_DRIVER, 0, ID_START_MONITOR, ID_STOP_MONITOR};
            // CanRun accepts just a driver block when nothing is selected, so paste is listed only
            // for that. The early return keeps out the other editing commands, which need a node.
            if (ClipboardOffers(kClipboardDriver)) commands.insert(commands.end(), {0, ID_EDIT_PASTE});
            return commands;
        case kNodeDriver:
            commands = {ID_NEW_CHANNEL, 0};
            break;
        case kNodeChannel:
            commands = {ID_NEW_DEVICE, 0, ID_CHANNEL_EXPORT, 0};
            break;
        case kNodeDevice:
            commands = {ID_NEW_GROUP, 0, ID_TAG_NEW, 0, ID_TAG_EXPORT, ID_TAG_IMPORT, 0};
            break;
        default:
            commands = {ID_TAG_NEW, 0, ID_TAG_EXPORT, ID_TAG_IMPORT, 0};
            break;
    }
    // The lists above end in 0 to set off this part: a driver gets new channel, separator, cut,
    // copy, paste, delete, separator, properties.
    commands.insert(commands.end(), editing.begin(), editing.end());
    return commands;
}

void CGroupView::ShowContextMenu(const wxPoint& point) {
    auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
    const wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    wxMenu menu;
    // Labels are taken from the menu bar, so both menus show the same text. An id that the bar
    // lacks is left out.
    for (const int id : ContextCommands()) {
        if (id == 0) {
            menu.AppendSeparator();
        } else if (const wxMenuItem* item = bar ? bar->FindItem(id) : nullptr) {
            menu.Append(id, item->GetItemLabel());
        }
    }
    // The frame owns the menu, so its commands take the frame's routing and rules.
    wxGetTopLevelParent(this)->PopupMenu(&menu, wxGetTopLevelParent(this)->ScreenToClient(ClientToScreen(point)));
}

void CGroupView::OnRightDown(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // Select first, so the menu is built for the clicked node. A hit elsewhere on an item, such as
    // its expand button, matches neither branch and keeps the selection.
    if (item.IsOk() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON))) {
        SelectItem(item);
    } else if (!item.IsOk()) {
        // Clearing the selection can raise an event without a valid item; the flag stops
        // OnSelectionChanged from looking up its data. The document's current node stays as it is.
        m_selecting = true;
        UnselectAll();
        m_selecting = false;
    }
    ShowContextMenu(event.GetPosition());
}

void CGroupView::OnKeyDown(wxTreeEvent& event) {
    const wxTreeItemId selected = GetSelection();
    switch (event.GetKeyCode()) {
        case WXK_SPACE:
            // GetBoundingRect fails for an item scrolled out of view, and no menu opens then.
            // Otherwise it opens at the middle of the label: a label at (20, 40) sized 60 by 16
            // gives (50, 48).
            if (wxRect rect; selected.IsOk() && GetBoundingRect(selected, rect, true))
                ShowContextMenu(rect.GetPosition() + rect.GetSize() / 2);
            break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // The current item may be unselected; EditProperties finds that out through
            // SelectedNode and does nothing.
            if (selected.IsOk()) EditProperties();
            break;
        default:
            event.Skip();
            break;
    }
}

void CGroupView::OnActivated(wxTreeEvent&) {
    // Activation is ignored while monitoring, whereas the properties command still opens the
    // dialog under a MonitorPause.
    if (!m_doc.IsMonitoring()) EditProperties();
}

}  // namespace velmora::tool
