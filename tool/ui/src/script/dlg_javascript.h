#pragma once
// The script editor: the command panel on top (name, trigger, insert buttons
// and pickers) and the source editor below. OK checks the syntax first, then
// writes the panel's settings and the text into the script; for a new script
// it creates one, which the caller takes.
#include <filesystem>
#include <memory>
#include <string>

#include "script/dlg_resize_base.h"
#include "script/function_catalogue.h"
#include "script/script_item.h"

namespace velmora::tool {

class CDoc;
class CDlgCommand;
class CScriptEditor;

class CDlgJavaScript : public CDlgReSizeBase {
public:
    // The catalogue comes from the program folder; script: the script to
    // edit, or null for a new one.
    CDlgJavaScript(wxWindow* parent, CDoc& doc, const std::filesystem::path& programFolder,
                   CScriptItem* script = nullptr);
    ~CDlgJavaScript() override;

    // Focuses the editor and inserts UTF-8 text at the caret, which then
    // stands after it.
    void InsertText(const std::string& text);
    // The editor's whole text.
    std::string ScriptText() const;

    // What OK does: false (and a message) when the syntax check fails or a
    // field is not accepted; the script is then unchanged.
    bool TakeValues();
    // The script created by OK for a new script; null otherwise.
    std::unique_ptr<CScriptItem> TakeCreated() { return std::move(m_created); }
    CScriptItem* Script() const { return m_script; }

    CDoc& Doc() const { return m_doc; }
    const CFunctionCatalogue& Catalogue() const { return m_catalogue; }
    CDlgCommand& Command() const { return *m_command; }
    CScriptEditor& Editor() const { return *m_editor; }

private:
    void OnOk(wxCommandEvent& event);

    CDoc& m_doc;
    CScriptItem* m_script;
    std::unique_ptr<CScriptItem> m_created;
    CFunctionCatalogue m_catalogue;
    CDlgCommand* m_command;
    CScriptEditor* m_editor;
};

}  // namespace velmora::tool
