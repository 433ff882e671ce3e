#pragma once
// The project tree pane: the drivers, channels, devices and groups of the
// document, mirrored through its update hints. The clicked node becomes the
// document's current node; the node commands (new, properties, delete, cut,
// copy, paste, the channel's tag-list export) act on the selected node.
#include <wx/treectrl.h>

#include <functional>

#include "document/doc.h"

namespace velmora::tool {

class CGroupView : public wxTreeCtrl, public IDocViews {
public:
    // Sends a hint to every view of the document (this one too).
    using ViewNotifier = std::function<void(int hint, const void* object)>;
    // Edits a node in its dialog; true on OK.
    using PropertiesEditor = std::function<bool(CProjectNode& node)>;

    CGroupView(wxWindow* parent, CDoc& doc, ViewNotifier notifyViews);

    void SetPropertiesEditor(PropertiesEditor editor) { m_editProperties = std::move(editor); }

    void OnUpdate(int hint, const void* object) override;
    void OnTitleChanged(const std::string&) override {}

    CProjectNode* SelectedNode() const;
    // The tree item of a node; not ok when it is not shown.
    wxTreeItemId ItemOf(const CProjectNode& node) const;

    // The commands this view runs (new, properties, delete, cut, copy, paste, export).
    static bool IsNodeCommand(int id);
    // Whether a node command applies to the selection now.
    bool CanRun(int id) const;
    // Runs a node command on the selection; false when it does not apply.
    bool Run(int id);
    // The context menu's command ids for the selection, 0 for a separator.
    std::vector<int> ContextCommands() const;

    // Node commands.
    void EditProperties();
    void DeleteSelected();
    void CopySelected();
    void Paste();
    void ExportChannel();

private:
    wxTreeItemId Insert(const wxTreeItemId& parent, CProjectNode& node);
    void InsertSubtree(const wxTreeItemId& parent, CProjectNode& node);
    void SelectNode(const CProjectNode* node);
    void MakeSelectionCurrent();
    void ShowContextMenu(const wxPoint& point);
    int ImageOf(const CProjectNode& node) const;
    void RefreshImages(const wxTreeItemId& item);

    void OnSelectionChanged(wxTreeEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);

    CDoc& m_doc;
    ViewNotifier m_notifyViews;
    PropertiesEditor m_editProperties;
    wxTreeItemId m_bold;
    bool m_selecting = false;
};

}  // namespace velmora::tool
