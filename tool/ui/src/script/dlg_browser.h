#pragma once
// The external-tag picker: the project's drivers, channels, devices and groups
// in a tree, the tags of the clicked device or group in a list; a double click
// on a tag chooses it, and OK gives its full name in single quotes.
#include <string>

#include "script/dlg_resize_base.h"

class wxListCtrl;
class wxTreeCtrl;
class wxTreeEvent;
class wxTreeItemId;
class wxListEvent;

namespace velmora::tool {

class CDoc;
class CGroupNode;
class CProjectNode;

class CDlgBrowser : public CDlgReSizeBase {
public:
    CDlgBrowser(wxWindow* parent, CDoc& doc);

    const std::string& Result() const { return m_result; }
    // What a click in the tree does for the node of an item.
    void ShowNode(const wxTreeItemId& item);
    // What a double click on a row of the tag list does.
    void ChooseTag(long row);
    // What a double click on the chosen-tag list does.
    void ClearChoice();

    // The tree image of a node: driver 1 while monitoring, else 0; network
    // channel 7, other channel 2; device 3; group 5.
    static int ImageOf(const CProjectNode& node, bool monitoring);

private:
    void FillTree();
    void OnTreeClick(wxMouseEvent& event);

    CDoc& m_doc;
    wxTreeCtrl* m_tree;
    wxListCtrl* m_tags;
    wxListCtrl* m_chosen;
    const CGroupNode* m_shown = nullptr;
    std::string m_result;
};

}  // namespace velmora::tool
