#pragma once
// The document's questions and messages as message boxes, and its save path
// as a file dialog.
#include "document/doc_services.h"

class wxWindow;

namespace velmora::tool {

class CDialogPrompts : public IUserPrompts {
public:
    bool AskYesNo(const std::string& question) override;
    PromptAnswer AskYesNoCancel(const std::string& question) override;
    void ShowMessage(const std::string& text) override;
    std::optional<std::filesystem::path> AskSavePath() override;
};

// Asks for a project file to open (save false) or to save to; none when cancelled.
std::optional<std::filesystem::path> AskProjectPath(wxWindow* parent, bool save);

}  // namespace velmora::tool
