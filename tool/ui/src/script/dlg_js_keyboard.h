#pragma once
// The operator keyboard: each key inserts its label into the editor at once
// and the keyboard stays open until it is closed.
#include <wx/dialog.h>

namespace velmora::tool {

class CDlgJavaScript;

class CDlgJSKeyboard : public wxDialog {
public:
    explicit CDlgJSKeyboard(CDlgJavaScript& editor);
};

}  // namespace velmora::tool
