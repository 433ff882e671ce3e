#pragma once
// The tool's main frame in-process on a project document with the program's
// own services, a private profile, the built language catalogs and a shell
// that records what it was asked to open.
#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/shell_open.h"
#include "app/tool_services.h"
#include "document/doc.h"
#include "frame/main_frame.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "temp_config_home.h"

namespace velmora::tool::testing {

class CRecordingShell : public IShellOpen {
public:
    bool OpenFile(const std::filesystem::path& file) override {
        files.push_back(file);
        return answer;
    }
    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return answer;
    }
    bool answer = true;
    std::vector<std::filesystem::path> files;
    std::vector<std::string> urls;
};

// A modal dialog of type T answered by a function that gets the dialog and
// returns the code ShowModal returns.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
    explicit ExpectDialog(std::function<int(T&)> answer) : m_answer(std::move(answer)) {}

protected:
    int OnInvoked(T* dialog) const override { return m_answer(*dialog); }

private:
    std::function<int(T&)> m_answer;
};

// A dialog of type T answered by filling it and pressing OK: the answer is
// OK when the dialog took the values, else Cancel.
template <class T>
ExpectDialog<T> Fill(std::function<void(T&)> fill) {
    return ExpectDialog<T>([fill](T& dialog) {
        fill(dialog);
        return dialog.TakeValues() ? wxID_OK : wxID_CANCEL;
    });
}

// Any dialog, which should not appear: it is cancelled and `shown` set.
inline ExpectDialog<wxDialog> NoDialog(bool& shown) {
    return ExpectDialog<wxDialog>([&shown](wxDialog&) {
               shown = true;
               return wxID_CANCEL;
           })
        .Optional();
}

// A message box answered with `id`, its text kept in `text`.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(std::string& text, int id) : m_text(&text), m_id(id) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *m_text = dialog->GetMessage().utf8_string();
        return m_id;
    }

private:
    std::string* m_text;
    int m_id;
};

class UiTest : public ::testing::Test {
protected:
    // The program folder of the frame and of the document's services (the
    // local runtime is started from it).
    explicit UiTest(std::filesystem::path programFolder = VELMORA_BIN_DIR)
        : programFolder(std::move(programFolder)), services(this->programFolder) {}
    void SetUp() override;
    // Destroys a frame that is still open; English again.
    void TearDown() override;

    // Opens the main frame as the program does and waits until it shows.
    CMainFrame& OpenFrame();
    // The text of a status bar pane.
    std::string Pane(int pane) const;
    // Pumps until the frame's event view shows `count` lines.
    bool WaitForLines(std::size_t count);

    // The document as the program makes it, with the frame's views attached.
    CDoc& Doc() { return *m_doc; }
    // The model's own reading of a saved project file.
    static std::unique_ptr<CProjectModel> LoadProject(const std::filesystem::path& path);
    // A project written by the model in the test's folder: driver "Plant"
    // (netmbap), channel "Line", device "Pump" with the tags "Speed" and
    // "Level" and the group "Motor" with the tag "Run", and the variable "Count".
    std::filesystem::path WriteSampleProject(const std::string& name);

    velmora::testing::TempConfigHome home;
    TempFolder folder;
    ProtocolFolder protocols;
    AppState state;
    const std::filesystem::path programFolder;
    CToolServices services;
    CRecordingShell shell;
    wxWeakRef<CMainFrame> frame;

private:
    std::unique_ptr<CDoc> m_doc;
};

}  // namespace velmora::tool::testing
