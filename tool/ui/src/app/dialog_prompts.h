#pragma once
// The document's questions and messages as message boxes, and its save path
// as a file dialog.
#include "document/doc_services.h"

namespace velmora::tool {

class CDialogPrompts : public IUserPrompts {
public:
    bool AskYesNo(const std::string& question) override;
    PromptAnswer AskYesNoCancel(const std::string& question) override;
    void ShowMessage(const std::string& text) override;
    std::optional<std::filesystem::path> AskSavePath() override;
};

}  // namespace velmora::tool
