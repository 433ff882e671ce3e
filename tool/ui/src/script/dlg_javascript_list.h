#pragma once
// The project's logic scripts in a list: New, Modify (also a double click) and
// Delete change the document's script list at once; a click on a heading sorts.
#include <wx/dialog.h>

#include <filesystem>
#include <string>
#include <vector>

class wxListCtrl;
class wxListEvent;

namespace velmora::tool {

class CDoc;
class CScriptItem;

class CDlgJavaScriptList : public wxDialog {
public:
    // programFolder: where the script editor finds its function catalogue.
    CDlgJavaScriptList(wxWindow* parent, CDoc& doc, std::filesystem::path programFolder);

    void OnNew(wxCommandEvent& event);
    void OnModify(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    // Sorts by a column as a click on its heading does.
    void SortByColumn(int column);

    // The process-wide sort state, reset when a list dialog is made.
    static int& SortColumn();
    static int& SortOrder();

private:
    void Rebuild();
    void AppendRow(CScriptItem& script);
    void RefreshRows();
    std::vector<CScriptItem*> SelectedScripts() const;
    void OnContextMenu(wxContextMenuEvent& event);
    void OnUpdateNeedsRow(wxUpdateUIEvent& event);

    CDoc& m_doc;
    const std::filesystem::path m_programFolder;
    wxListCtrl* m_list;
};

// The text of the "Execute Cycle/Tag Name/Time" column for a script.
std::string ScriptTriggerText(const CScriptItem& script);

}  // namespace velmora::tool
