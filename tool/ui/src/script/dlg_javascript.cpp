/*
 * Joins the command panel and the text editor into one dialog that edits an existing script or,
 * when given null, creates one. The panel reaches the text through InsertText and ScriptText. On
 * OK, TakeValues runs the syntax check and the field checks before it writes anything to the
 * script, so a refused OK leaves the script as it was and the dialog open.
 */
#include "script/dlg_javascript.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "script/dlg_command.h"
#include "script/script_editor.h"

namespace velmora::tool {

CDlgJavaScript::CDlgJavaScript(wxWindow* parent, CDoc& doc, const std::filesystem::path& programFolder,
                               CScriptItem* script)
    : CDlgReSizeBase(parent, IDD_JAVASCRIPT, UiLabel("JavaScript")), m_doc(doc), m_script(script) {
    // Loaded before the editor is made, because the editor's constructor is given the name list.
    m_catalogue.LoadFile(FunctionCatalogueFile(programFolder), ToolLanguageCode());
    m_command = new CDlgCommand(*this);
    m_editor = new CScriptEditor(this, IDC_JS_EDITOR, m_catalogue.NameList());
    m_editor->SetMinSize(wxSize(-1, 300));
    auto* ok = new wxButton(this, wxID_OK, UiLabel("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, UiLabel("Cancel"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_command, 0, wxEXPAND);
    sizer->Add(m_editor, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    SetSizer(nullptr);  // from here the anchors lay the controls out

    InitResizeBase();
    AddAnchor(m_command, kMoveNone, kSizeWidth);
    AddAnchor(m_editor, kMoveNone, kSizeBoth);
    AddRowSplitter(m_command, m_editor);
    AddAnchor(ok, kMoveRightBottom, kSizeNone);
    AddAnchor(cancel, kMoveRightBottom, kSizeNone);
    Bind(wxEVT_BUTTON, &CDlgJavaScript::OnOk, this, wxID_OK);

    if (m_script != nullptr) {
        m_command->SetValues({m_script->ExecuteType, m_script->TagName, m_script->JSName, m_script->Description,
                              m_script->Interval, m_script->AtTime});
        m_editor->AppendUtf8(m_script->Script, true);
    } else {
        m_command->ApplyExecuteType();
    }
    // Otherwise the first undo could take back the loading of the script itself.
    m_editor->EmptyUndoBuffer();
}

CDlgJavaScript::~CDlgJavaScript() = default;

void CDlgJavaScript::InsertText(const std::string& text) { m_editor->InsertAtCaret(text); }

std::string CDlgJavaScript::ScriptText() const { return m_editor->TextUtf8(); }

bool CDlgJavaScript::TakeValues() {
    if (!m_command->SyntaxCheck()) {
        UiMessageBox(UiText(IDS_JS_SYNTAX_ERROR), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    if (!m_command->TakeValues()) return false;
    // Created after both checks have passed, so a refused OK leaves no half-filled item. m_created
    // owns the new script and m_script merely points to it.
    if (m_script == nullptr) {
        m_created = std::make_unique<CScriptItem>();
        m_script = m_created.get();
    }
    const ScriptCommandValues& values = m_command->Values();
    m_script->JSName = values.name;
    m_script->Description = values.description;
    m_script->Interval = values.cycle;
    m_script->ExecuteType = values.executeType;
    // For the other execute types the script keeps the time it had. ReadTime has to come first,
    // since the panel's own TakeValues does not fetch the picker's time.
    if (values.executeType == kScriptAtTime) {
        m_command->ReadTime();
        m_script->AtTime = m_command->Values().timeText;
    }
    // Quotes around a typed or pasted name are dropped here: 'Tag' is stored as Tag.
    m_script->TagName = StripTagQuotes(values.tagName);
    m_script->Script = ScriptText();
    return true;
}

void CDlgJavaScript::OnOk(wxCommandEvent&) {
    // The event is not skipped, so the standard OK handling cannot close the dialog after a
    // refusal.
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
