#pragma once
// The command panel of the script editor: the script's name, description and
// trigger (cycle, tag change or time of day), buttons that insert code
// templates and operators at the editor's caret, and buttons for the keyboard,
// the function picker and the two tag pickers. It also holds the syntax check.
#include <wx/panel.h>

#include <string>

#include "script/script_item.h"

class wxChoice;
class wxTextCtrl;
class wxTimePickerCtrl;

namespace velmora::tool {

class CDlgJavaScript;

struct ScriptCommandValues {
    int executeType = kScriptCycle;
    std::string tagName;
    std::string name = "JS1";
    std::string description;
    int cycle = 1000;  // ms
    std::string timeText;  // "%H:%M:%S"
};

class CDlgCommand : public wxPanel {
public:
    explicit CDlgCommand(CDlgJavaScript& editor);

    // True when the editor's text is empty or compiles; a refused text is
    // shown in an error box with the line and its text.
    bool SyntaxCheck();
    // Shows the controls of the stored execute type; for "AtTime" the time
    // text, when set, goes into the time picker.
    void ApplyExecuteType();
    // The time picker's value into the time text, as "%H:%M:%S".
    void ReadTime();

    // Values into the controls, and the controls' values back; false (with a
    // message) when the execute cycle is not an integer or negative, or the
    // name is empty or another script's.
    void SetValues(const ScriptCommandValues& values);
    bool TakeValues();
    const ScriptCommandValues& Values() const { return m_values; }

private:
    void CreateControls();
    void ShowExecuteControls(int type);
    void Insert(const std::string& text);
    void OnKeyboard(wxCommandEvent& event);
    void OnFunction(wxCommandEvent& event);
    void OnInternalTag(wxCommandEvent& event);
    void OnExternalTag(wxCommandEvent& event);

    // Another script of the project has the name (compared without regard to case).
    bool NameTakenByOther(const std::string& name) const;

    CDlgJavaScript& m_editor;
    ScriptCommandValues m_values;
    wxChoice* m_executeType;
    wxTextCtrl* m_tagName;
    wxTextCtrl* m_name;
    wxTextCtrl* m_description;
    wxTextCtrl* m_cycle;
    wxTimePickerCtrl* m_time;
};

// The tag name as stored: double quotes off both ends, then single quotes.
std::string StripTagQuotes(const std::string& text);

}  // namespace velmora::tool
