// The tag view's commands that change or move tags: clipboard, delete, the
// tag dialog, value writes, export and import, batch modify.
#include <wx/filedlg.h>

#include "app/file_dialogs.h"
#include "app/ui_strings.h"
#include "common/profile_store.h"
#include "dialogs/dlg_replace.h"
#include "dialogs/dlg_write_value.h"
#include "dialogs/node_dialog_support.h"
#include "document/doc.h"
#include "exchange/csv_exchange.h"
#include "exchange/node_tag_target.h"
#include "exchange/sheet_exchange.h"
#include "exchange/tag_clipboard.h"
#include "log/clipboard_formats.h"
#include "nodes/device_node.h"
#include "nodes/driver_node.h"
#include "tag/tag_item.h"
#include "text/tool_strings.h"
#include "views/clipboard_block.h"
#include "views/tag_columns.h"
#include "views/tag_view.h"

namespace velmora::tool {
namespace {

enum class TagFileKind { kWorkbook, kCsv, kUnknown };

// Goes by the extension alone, in any letter case: "Tags.CSV" is taken as CSV. The file itself is
// not opened.
TagFileKind KindOfFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The step through unsigned char is needed because tolower is undefined for negative char
    // values other than EOF.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".xls") return TagFileKind::kWorkbook;
    if (extension == ".csv") return TagFileKind::kCsv;
    return TagFileKind::kUnknown;
}

wxString ToolMessage(int id, const std::filesystem::path& path) {
    return wxString::FromUTF8(FillFields(LoadToolString(id), {path.string()}));
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// A vector of plain pointers does not convert to one of const pointers, so the pointers are copied
// one by one; the tags themselves are not.
std::vector<const CTagItem*> AsConst(const std::vector<CTagItem*>& tags) { return {tags.begin(), tags.end()}; }

}  // namespace

void CTagView::CopySelected() {
    const std::vector<CTagItem*> selected = SelectedTags();
    if (selected.empty()) return;
    wxBusyCursor busy;
    const std::vector<const CTagItem*> tags = AsConst(selected);
    const std::string block = CopyTags(tags);
    // An empty block leaves the clipboard as it was.
    if (!block.empty()) PutClipboardBlock(kClipboardItem, block);
}

void CTagView::CutSelected() {
    // Copying has to come first: after DeleteSelected the tags are gone and so is the selection.
    CopySelected();
    DeleteSelected();
}

void CTagView::Paste() {
    CGroupNode* owner = CurrentOwner();
    if (!owner) {
        ShowMessage(UiText(IDS_NO_TAG_OWNER));
        return;
    }
    wxBusyCursor busy;
    const std::optional<std::string> block = GetClipboardBlock(kClipboardItem);
    if (!block) return;
    std::vector<CTagItem*> pasted;
    {
        // The model lock covers only the change to the owner and is released before the view and
        // the document are updated.
        auto lock = m_doc.LockModel();
        CNodeTagTarget target(*owner);
        pasted = PasteTags(*block, target);
    }
    if (pasted.empty()) return;
    // The list takes the new tags only when it shows their owner; the document's current node can
    // be another one.
    if (owner == m_node) Append(pasted);
    m_doc.SetModified(true);
}

void CTagView::DeleteSelected() {
    // A separate list of the pointers, so RemoveTags still knows the tags after Forget has taken
    // them out of m_shown.
    const std::vector<CTagItem*> selected = SelectedTags();
    if (selected.empty()) return;
    // Off the list before they are deleted: the monitor thread reads the list
    // between the deletion and the document's hint that refills it.
    Forget(selected);
    m_doc.RemoveTags(selected);
}

bool CTagView::CopyTagName() {
    const std::vector<CTagItem*> selected = SelectedTags();
    if (selected.empty()) return false;
    std::string text;
    for (const CTagItem* tag : selected) {
        // The separator goes before each name but the first: two tags A and B give "A|B".
        if (!text.empty()) text += '|';
        text += tag->GetFullName();
    }
    return PutClipboardText(text);
}

void CTagView::EditSelected() {
    const std::vector<CTagItem*> selected = SelectedTags();
    // With several tags selected only the first is edited, and nothing happens without an editTag
    // hook.
    if (selected.empty() || !m_hooks.editTag) return;
    wxBusyCursor busy;
    bool changed = false;
    {
        // Monitoring is paused while the dialog may change the tag; the pause ends with this
        // block, before the document is told of the change.
        CDoc::MonitorPause pause(m_doc);
        changed = m_hooks.editTag(*selected.front());
    }
    if (!changed) return;
    m_doc.ReportRegisterUsage();
    m_doc.SetModified(true);
    // Repaints without sorting, so an edited tag keeps its row until the next sort.
    Refresh(false);
}

void CTagView::WriteSelected(std::optional<std::string> value) {
    const std::vector<CTagItem*> selected = SelectedTags();
    // The hook is tested before the dialog, so nobody is asked for a value that could not be
    // posted.
    if (selected.empty() || !m_hooks.postWrite) return;
    const CTagItem& tag = *selected.front();
    // Tests whether a value was given, not what it says: "0" goes straight through, and only an
    // absent one opens the dialog.
    if (!value) {
        CDlgWriteValue dialog(this, tag.Name);
        if (dialog.ShowModal() != wxID_OK) return;
        value = dialog.Value();
    }
    // The tag is named by its full name, so the queue gets no pointer into the model.
    m_hooks.postWrite(tag.GetFullName(), *value);
}

// Files

bool CTagView::ExportTo(const std::filesystem::path& path) {
    const TagFileKind kind = KindOfFile(path);
    if (kind == TagFileKind::kUnknown) {
        ShowMessage(UiFormat(IDS_UNKNOWN_FILE_TYPE, {path.string()}));
        return false;
    }
    wxBusyCursor busy;
    // Takes all tags shown, in the order they are sorted on screen, whatever is selected.
    const std::vector<const CTagItem*> tags = AsConst(m_shown);
    const bool written = kind == TagFileKind::kWorkbook ? ExportTagViewWorkbook(path, tags) : ExportTagsCsv(path, tags);
    if (!written) ShowMessage(ToolMessage(kStrExportFailed, path));
    return written;
}

bool CTagView::ImportFrom(const std::filesystem::path& path) {
    CGroupNode* owner = CurrentOwner();
    if (!owner) {
        ShowMessage(UiText(IDS_NO_TAG_OWNER));
        return false;
    }
    const TagFileKind kind = KindOfFile(path);
    if (kind == TagFileKind::kUnknown) {
        ShowMessage(UiFormat(IDS_UNKNOWN_FILE_TYPE, {path.string()}));
        return false;
    }
    wxBusyCursor busy;
    CNodeTagTarget target(*owner);
    bool imported = false;
    {
        // The lock ends with the import, so the failure message below does not hold up the model
        // while it waits for an answer.
        auto lock = m_doc.LockModel();
        // The workbook import answers with a bool, the CSV import with a result of which only
        // Imported counts as success.
        imported = kind == TagFileKind::kWorkbook ? ImportTagWorkbook(path, target)
                                                  : ImportTagsCsv(path, target) == CsvImportResult::Imported;
    }
    if (!imported) {
        ShowMessage(ToolMessage(kStrImportFailed, path));
        return false;
    }
    // Paste follows the same rule: tags are added to the list only when it shows their owner.
    if (owner == m_node) Append(target.AddedTags());
    Refresh(false);
    m_doc.SetModified(true);
    return true;
}

namespace {

// Both file dialogs start in this folder; without a stored one the text is empty.
std::string FileFolder() { return ReadRegString(kToolCompany, kToolApplication, "Paths", "Open File", ""); }

}  // namespace

void CTagView::AskExport() {
    // The shown node's name is proposed as the file name, or nothing when no node is shown.
    const std::string name = m_node ? m_node->Name : std::string();
    wxFileDialog dialog(this, UiText(IDS_EXPORT_TITLE), wxString::FromUTF8(FileFolder()), wxString::FromUTF8(name),
                        UiText(IDS_TAG_FILE_FILTER), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    std::filesystem::path path(dialog.GetPath().utf8_string());
    // A name typed without an extension gets one from the chosen filter, because ExportTo picks
    // the format by extension: "Pump" with filter index 1 becomes "Pump.csv", with any other index
    // "Pump.xls".
    if (!path.has_extension()) path += dialog.GetFilterIndex() == 1 ? ".csv" : ".xls";
    ExportTo(path);
}

void CTagView::AskImport() {
    // The pause lasts until the function returns, so it covers both the file dialog and the
    // import.
    CDoc::MonitorPause pause(m_doc);
    const FileDialogRequest request{UiText(IDS_IMPORT_TITLE), UiText(IDS_TAG_FILE_FILTER), wxString(),
                                    wxString::FromUTF8(FileFolder())};
    if (const std::optional<std::filesystem::path> path = AskFilePath(this, request)) ImportFrom(*path);
}

// Batch modify

namespace {

std::vector<std::string> Column(const std::vector<CTagItem*>& tags, int column) {
    std::vector<std::string> texts;
    for (const CTagItem* tag : tags) {
        // In the address column a tag with EnableSubAddr gives its bit numbers in place of its
        // address: a MaskBitCountOf of 16 adds "0" to "15". The result can therefore hold more
        // texts than there are tags.
        if (column != kColAddress || !tag->EnableSubAddr) {
            texts.push_back(column == kColAddress ? tag->Address : TagCellText(*tag, column));
            continue;
        }
        for (int bit = 0; bit < MaskBitCountOf(tag->DataType); ++bit) texts.push_back(std::to_string(bit));
    }
    return texts;
}

// Stands in when the replace hook is empty; a cancelled dialog gives no choice.
std::optional<ReplaceChoice> AskReplace(wxWindow* parent, const std::vector<std::string>& candidates) {
    CDlgReplace dialog(parent, candidates);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return ReplaceChoice{dialog.FindText(), dialog.ReplaceText()};
}

}  // namespace

void CTagView::BatchModify(int column, const std::vector<CTagItem*>& targets) {
    if (targets.empty()) return;
    // Held until the end of the function, through the dialogs as well as the change, since the
    // targets are plain pointers into the model.
    CDoc::MonitorPause pause(m_doc);
    const BatchAsker& asker = m_hooks.batchAsker;
    // Asks through the hook and accepts only an answer that fits the request: ascending when
    // ascendingOnly is set, the same value for all otherwise. A missing hook, a cancelled dialog
    // and an answer in the wrong mode all come back empty, and the cases below then change
    // nothing.
    const auto multiply = [&](MultiplyRequest request) -> std::optional<MultiplyChoice> {
        if (!asker.multiply) return std::nullopt;
        std::optional<MultiplyChoice> choice = asker.multiply(request);
        if (choice && request.ascendingOnly && choice->mode != kMultiplyAscending) return std::nullopt;
        if (choice && !request.ascendingOnly && choice->mode != kMultiplySame) return std::nullopt;
        return choice;
    };
    bool applied = false;
    // Names handed back by the change functions for tags that kept their old value; they are
    // listed to the user at the end.
    std::vector<std::string> kept;
    switch (column) {
    case kColName:
    case kColDescription: {
        std::vector<std::string> candidates;
        for (const CTagItem* tag : targets) candidates.push_back(column == kColName ? tag->Name : tag->Description);
        const std::optional<ReplaceChoice> choice =
            asker.replace ? asker.replace(candidates) : AskReplace(this, candidates);
        // The text is checked before the model lock is taken, and a refusal leaves the tags as
        // they are.
        if (!choice || !CheckTextField(this, column == kColName ? "Name" : "Description", choice->with)) break;
        auto lock = m_doc.LockModel();
        if (column == kColName) {
            // An empty replacement is turned down for names but goes through for descriptions.
            if (choice->with.empty()) break;
            kept = ReplaceInNames(targets, *choice);
            // Counts as a change when at least one tag took it: with 5 targets and 2 kept the
            // document is marked modified, with all 5 kept it is not.
            applied = kept.size() < targets.size();
        } else {
            ReplaceInDescriptions(targets, *choice);
            applied = true;
        }
        break;
    }
    case kColRegisterType: {
        // The register types on offer belong to the current node's driver, so without a node or a
        // driver there is nothing to choose from.
        const CDriverNode* driver = m_doc.GetCurrentNode() ? m_doc.GetCurrentNode()->GetDriver() : nullptr;
        if (!driver) break;
        MultiplyRequest request;
        for (const CRegisterDef& definition : driver->Registers()) request.values.push_back(definition.RegName);
        const std::optional<MultiplyChoice> choice = multiply(request);
        if (!choice) break;
        auto lock = m_doc.LockModel();
        applied = SetRegisterKind(targets, *driver, choice->text);
        break;
    }
    case kColDataType:
    case kColModbusType: {
        MultiplyRequest request;
        if (column == kColDataType) {
            request.values = BatchDataTypeTexts();
        } else {
            for (int type = 0; type < kModbusTypeCount; ++type) {
                std::string name;
                // Offered as GetModbusTypeName gives them, without translation, because the chosen
                // text goes back to SetModbusType.
                GetModbusTypeName(type, name);
                request.values.push_back(name);
            }
        }
        const std::optional<MultiplyChoice> choice = multiply(request);
        if (!choice) break;
        auto lock = m_doc.LockModel();
        if (column == kColDataType) SetDataType(targets, choice->text);
        else SetModbusType(targets, choice->text);
        applied = true;
        break;
    }
    case kColAddress:
    case kColModbusAddress: {
        MultiplyRequest request{Column(targets, column), true};
        const std::optional<MultiplyChoice> choice = multiply(request);
        if (!choice || !CheckTextField(this, "RegAddress", choice->text)) break;
        auto lock = m_doc.LockModel();
        // As with names, the tags that could not take their new address are returned, and the
        // document counts as modified only if some tag did.
        kept = column == kColAddress ? NumberAddresses(targets, *choice) : NumberModbusAddresses(targets, *choice);
        applied = kept.size() < targets.size();
        break;
    }
    default: break;
    }
    // Every case ends here, cancelled ones too. The model lock was local to its case and is
    // already released, so the message below can wait for the user without holding it.
    Refresh(false);
    if (applied) m_doc.SetModified(true);
    if (!kept.empty()) ShowMessage(UiFormat(IDS_NAMES_KEPT, {JoinNames(kept)}));
}

}  // namespace velmora::tool
