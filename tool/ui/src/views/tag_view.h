#pragma once
// The tag pane: a virtual list of the tags of the device or group selected in
// the project tree, with their live values while a runtime is monitored. It
// sorts by any column, copies, pastes, deletes, exports and imports tags,
// edits many of them at once and posts value writes. The monitor thread reads
// the shown tags' names under the view's lock.
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "common/profile_store.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/doc_services.h"
#include "views/batch_modify.h"

namespace velmora::tool {

class CDoc;
class CGroupNode;
class CTagItem;

class CTagView : public wxListView, public IDocViews {
public:
    static constexpr int kDefaultUpdateInterval = 1000;

    // What the view asks of the program around it; each may be left empty.
    struct Hooks {
        // The tag dialog on a tag; true when it was changed.
        std::function<bool(CTagItem&)> editTag;
        // Posts a value write (item name, value text) to the task queue.
        std::function<void(const std::string&, const std::string&)> postWrite;
        // Asks how to fill a column of several tags.
        BatchAsker batchAsker;
    };

    CTagView(wxWindow* parent, CDoc& doc);
    // Writes column widths, sort choice and update interval to the profile.
    ~CTagView() override;

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The document's update hints.
    void OnUpdate(int hint, const void* object) override;
    void OnTitleChanged(const std::string&) override {}

    // Rows
    std::size_t ShownCount() const { return m_shown.size(); }
    CTagItem* ShownTag(std::size_t row) const { return m_shown.at(row); }
    std::vector<CTagItem*> SelectedTags() const;
    void SelectRow(long row, bool select = true);
    // The full names of the shown tags, in list order, taken under the view's
    // lock; the model lock must be held by the caller.
    std::vector<std::string> ShownFullNames() const;
    // Whether the view was on screen when last looked at (any thread).
    bool IsVisibleNow() const { return m_visible.load(); }
    bool ShowDriverFrames() const { return m_showFrame.load(); }

    // Sorting
    int SortColumn() const { return m_sortColumn; }
    int SortOrder() const { return m_sortOrder; }
    // As a click on the column heading: the same column flips the order.
    void ClickColumn(int column);
    void SortItems();

    // Commands
    void CopySelected();
    void CutSelected();
    // Refused with a message when no device or group is current.
    void Paste();
    void DeleteSelected();
    // The selected tags' full names joined by "|" as text; false when none is selected.
    bool CopyTagName();
    void EditSelected();
    // Set 0, Set 1, Set Value on the first selected tag (value dialog for none).
    void WriteSelected(std::optional<std::string> value);
    // By the file's extension, .xls or .csv; anything else is refused with a message.
    bool ExportTo(const std::filesystem::path& path);
    bool ImportFrom(const std::filesystem::path& path);
    void BatchModify(int column, const std::vector<CTagItem*>& targets);
    void ToggleShowFrame();
    // The refresh interval through its dialog; the timer restarts with a new one.
    void AskUpdateInterval();
    int UpdateInterval() const { return m_updateInterval; }
    void ReloadColumns();

    // The context menu for a click at the point (the view's client
    // coordinates, headings included), after
    // the selection has followed the click; null when it would be empty.
    std::unique_ptr<wxMenu> BuildContextMenu(const wxPoint& point);
    int BatchColumn() const { return m_batchColumn; }
    // The child window that shows the rows (below the headings); it carries the cells' tooltips.
    wxWindow* RowsWindow() const;
    bool IsCommandEnabled(int id) const;
    void RunCommand(int id);

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    void Clear();
    void ShowNode(CGroupNode* node);
    void Append(const std::vector<CTagItem*>& tags);
    void Forget(const std::vector<CTagItem*>& tags);
    bool ShowsNodeUnder(const void* removed) const;
    CGroupNode* CurrentOwner() const;
    int ColumnAt(int x) const;
    wxPoint RowsAreaOffset() const;
    void ShowMessage(const wxString& text);
    void OnColumnClick(wxListEvent& event);
    void OnColumnRightClick(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnActivated(wxListEvent& event);
    void OnKeyDown(wxListEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // The tooltip of the cell under the mouse, offered when its text is cut off.
    void OnRowsMotion(wxMouseEvent& event);
    void AskExport();
    void AskImport();

    CDoc& m_doc;
    Hooks m_hooks;
    mutable std::mutex m_lock;  // guards m_shown against the monitor thread's copy
    std::vector<CTagItem*> m_shown;
    CGroupNode* m_node = nullptr;
    int m_sortColumn = 0;
    int m_sortOrder = 0;
    int m_updateInterval = kDefaultUpdateInterval;
    int m_batchColumn = -1;
    std::pair<long, int> m_tipCell{-1, -1};  // row and column of the cell the tooltip is for, -1 for none
    std::atomic<bool> m_showFrame{true};
    std::atomic<bool> m_visible{false};
    wxImageList m_images;
    const CProfileHome m_profile;  // the widths and switches are stored here
    wxTimer m_timer;
};

}  // namespace velmora::tool
