#pragma once
// A small project for the script dialogs, and helpers that drive their
// controls by id as a user would.
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <string>

#include "document/doc.h"
#include "support/protocol_folder.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {

class ScriptUiTest : public UiTest {
protected:
    // Driver Field (netmbap) with channel Line to a closed loopback port,
    // device Pump with tag Speed and group G with tag Level; internal
    // variable Counter (Word, holding register 1).
    void SetUp() override;

    std::filesystem::path BinDir() const { return VELMORA_BIN_DIR; }

    ProtocolFolder protocols;
    CDoc doc{CDoc::Services{}};
    CTagItem* counter = nullptr;
};

// Clicks the button with the id inside the window.
void Click(wxWindow& window, int id);
template <class T>
T& Control(wxWindow& window, int id) {
    auto* control = dynamic_cast<T*>(window.FindWindow(id));
    if (control == nullptr) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
}
// The row whose column holds the text; -1 when none.
long FindRow(wxListCtrl& list, int column, const std::string& text);
// Selects one row (and only it).
void SelectRow(wxListCtrl& list, long row);
// The texts of one column, top to bottom.
std::vector<std::string> ColumnTexts(wxListCtrl& list, int column);
// The tree item reached by the texts from the root, or an invalid item.
wxTreeItemId FindTreeItem(wxTreeCtrl& tree, const std::vector<std::string>& path);

}  // namespace velmora::tool::testing
