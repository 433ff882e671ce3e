#pragma once
// What the node, tag and variable dialogs share: refusals in message boxes,
// the checks of a node's name, numeric fields read as dialog data, and the
// profile section that keeps the last values entered.
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::tool {

class CTagList;

// A refusal: the text in a message box over the dialog.
void ShowRefusal(wxWindow* dialog, const wxString& text);

// Empty name: the message of `emptyId`; a name with ".": the dots message;
// a control character: as CheckTextField.
bool CheckNameText(wxWindow* dialog, const std::string& name, int emptyId);
// A text with a control character beeps and is refused, naming the field.
bool CheckTextField(wxWindow* dialog, std::string_view field, const std::string& text);
// A value the gateway cannot use beeps, shows the field's message and puts
// the keyboard in the field; answers `usable`.
bool RefuseUnusable(wxWindow* dialog, wxWindow& field, bool usable, int messageId);
// Shows the duplicate-name message when `duplicate` is set; answers !duplicate.
bool CheckNameUnique(wxWindow* dialog, bool duplicate);
// The name made free in the list (without regard to case) as a pasted tag's
// name is: a taken name gets the next free number at its end.
std::string FreeTagName(std::string name, const CTagList& tags);
// The device address made free the same way among the list's tags of the register kind.
std::string FreeTagAddress(std::string address, int registerId, const CTagList& tags);

// The field's text as an integer within min..max, else the range message
// with the keyboard put in the field.
std::optional<int> ReadIntField(wxWindow* dialog, wxTextCtrl& field, long long min, long long max);
// The field's text as a number, else the number message with the keyboard put in the field.
std::optional<double> ReadDoubleField(wxWindow* dialog, wxTextCtrl& field);

// The texts, in the tool's language, as a list.
wxArrayString TextList(std::initializer_list<const char*> texts);
// "0" ... "last".
wxArrayString NumberList(int last);
// A label and a control in a two-column grid.
void AddGridRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control,
                wxStaticText** labelOut = nullptr);
// The body above the OK and Cancel buttons, the dialog fitted around both.
void FinishDialogLayout(wxDialog* dialog, wxSizer* body);
// The text of a UTF-8 string.
inline wxString Wx(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }
inline std::string Utf8(const wxString& text) { return text.utf8_string(); }

// One section of the tool's profile: the driver's PluginName, "Plugin" or
// "ItemProperties".
class CDialogProfile {
public:
    explicit CDialogProfile(std::string section) : m_section(std::move(section)) {}
    int ReadInt(std::string_view name, int defaultValue) const;
    std::string ReadText(std::string_view name, std::string_view defaultValue) const;
    void WriteInt(std::string_view name, int value) const;
    void WriteText(std::string_view name, std::string_view text) const;

private:
    std::string m_section;
};

}  // namespace velmora::tool
