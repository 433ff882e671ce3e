/*
 * Runs wxWidgets without its main loop. A GoogleTest environment, registered during static
 * initialization, brings the application up and down, and PumpUntil stands in for the loop: each
 * round delivers queued events, window system events and idle work. PumpFor reuses it with the
 * clock as its condition.
 */
#include "support/wx_test_app.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/window.h>

#include <filesystem>
#include <thread>

namespace velmora::testing {
namespace {

class CWxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // wxWidgets owns this object from here on and deletes it in wxEntryCleanup.
        wxApp::SetInstance(new wxApp);
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxInitAllImageHandlers();
    }
    void TearDown() override {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CWxEnvironment);

}  // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        wxTheApp->ProcessPendingEvents();
        // With true, a call from inside another Yield returns quietly instead of asserting.
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // The extra second leaves the ending to the condition, not to the limit.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, duration + std::chrono::seconds(1));
}

void SaveScreenshot(wxWindow& window, const std::string& name) {
    PumpFor(std::chrono::milliseconds(300));  // let it paint
    const wxRect area = window.GetScreenRect();
    wxBitmap bitmap(area.GetWidth(), area.GetHeight());
    {
        // The scope ends the memory DC, which must let go of the bitmap before it is saved.
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY());
    }
    const std::filesystem::path folder = VELMORA_SCREENSHOT_DIR;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bitmap.SaveFile(wxString((folder / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
}

}  // namespace velmora::testing
