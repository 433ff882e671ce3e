#pragma once
// The list of the devices' communication status tags and the internal
// variables, with their live values while a runtime is monitored: creation,
// properties, deletion, clipboard, export and import, sorting by column. As a
// selector (a parent other than the main frame) a double click ends it with
// the quoted name of the row, and so does OK. Escape closes it.
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::tool {

class CDoc;
class CTagItem;

class CDlgVariables : public wxDialog {
public:
    // Posts a value write of a tag to the monitored runtime.
    using ValueWriter = std::function<void(const std::string& name, const std::string& value)>;

    CDlgVariables(wxWindow* parent, CDoc& doc, bool selector);
    ~CDlgVariables() override;

    // Set 1, Set 0 and Set Value go through the writer; without one they do nothing.
    void SetValueWriter(ValueWriter writer) { m_writer = std::move(writer); }
    // Runs one of the list's commands (ID_VARIABLE_*); false when it is disabled now.
    bool RunCommand(int id);
    bool IsCommandEnabled(int id) const;

    // The rows as shown, top to bottom.
    const std::vector<CTagItem*>& Rows() const { return m_rows; }
    wxListView& List();
    // The cell text of a row as the list shows it.
    std::string CellText(long row, long column) const;
    // In selector mode after a double click: the row's name in single quotes.
    const std::string& SelectedName() const { return m_selectedName; }
    // Sorts as a click on the column header does.
    void SortByColumn(int column);
    // The list's rows into a workbook ("xls") or CSV file ("csv"), and the
    // variables of such a file into the project; false (after saying so)
    // when the file cannot be written or read.
    bool ExportTo(const std::string& path);
    bool ImportFrom(const std::string& path);
    // A double click on the selection.
    void ActivateSelection();
    // The right-click menu: while monitoring with exactly one row selected,
    // "Set 1" and "Set 0" for a coil or "Set Value" for a holding register;
    // null otherwise.
    std::unique_ptr<wxMenu> BuildContextMenu() const;

    // The status tag of every device in tree order, then every variable.
    static std::vector<CTagItem*> CollectRows(CDoc& doc);

private:
    class CVariableList;

    void Rebuild();
    std::vector<CTagItem*> SelectedTags() const;
    void NewVariable();
    void EditVariable();
    void DeleteVariables();
    void CopyVariables();
    void PasteVariables();
    void CopyNames();
    void ExportList();
    void ImportList();
    // The value, or the one asked for when none is given, to the first selected row.
    void WriteSelected(std::optional<std::string> value);
    void ShowContextMenu();

    CDoc& m_doc;
    const bool m_selector;
    CVariableList* m_list = nullptr;
    std::vector<CTagItem*> m_rows;
    std::string m_selectedName;
    ValueWriter m_writer;
    wxTimer m_timer;
};

}  // namespace velmora::tool
