#pragma once
// What the System page's four buttons send (SetCommand actions), whether they
// ask first, and what they log; the service account's labels and actions
// differ for two of them.
#include <wx/string.h>

namespace velmora::tool {

enum class SystemButton { kBackup, kDelete, kReboot, kRecover };

struct SystemAction {
    int action;
    int question;  // string id of the Yes/No question, 0 for none
    int succeeded;
    int failed;
    bool thenReboot;
};

SystemAction SystemActionOf(SystemButton button, bool serviceMode);
// The button's text in the tool's language.
wxString SystemButtonLabel(SystemButton button, bool serviceMode);

}  // namespace velmora::tool
