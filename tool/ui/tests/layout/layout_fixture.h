#pragma once
// The tool's dialogs on a desktop: openbox on the test's display, a project
// with a network driver (byte orders shown), a serial driver, a device with a
// group and a tag, and a variable; the gateway links point at a loopback port
// where nothing answers.
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/toplevel.h>

#include "gateway/gateway_links.h"
#include "script/dlg_javascript.h"
#include "support/window_manager.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {

inline constexpr uint16_t kLangChineseSimplified = 2052;
// What the ping dialog is shown: program output, not a text of the tool.
inline constexpr const char* kPingOutput = "PING 127.0.0.1 56(84) bytes of data.";

class LayoutTest : public UiTest {
public:
    wxWindow* Parent() const { return m_parent; }
    CDoc& Document() { return Doc(); }
    CGatewayLinks& Links() { return *m_links; }
    CDriverNode& NetDriver() const { return *m_netDriver; }
    CDriverNode& SerialDriver() const { return *m_serialDriver; }
    CChannelNode& Channel() const { return *m_channel; }
    CDeviceNode& Device() const { return *m_device; }
    CTagItem& Tag() const { return *m_tag; }
    IShellOpen& Shell() { return shell; }
    // A script editor (not shown) for the pickers it opens.
    CDlgJavaScript& Editor();

    // Shows the window at its default size (the page of its book when
    // `page` >= 0) and keeps the texts it shows; with a screenshot name set,
    // saves the screenshot and expects no layout fault.
    void Look(wxTopLevelWindow& window, int page);

protected:
    void SetUp() override;
    void TearDown() override;

    // The tool's language from now on.
    void UseLanguage(uint16_t language);
    void SetScreenshotName(std::string name) { m_screenshot = std::move(name); }
    bool Looked() const { return m_looked; }
    // The texts of the window looked at last.
    const std::vector<std::string>& ShownTexts() const { return m_texts; }
    // The texts shown the same in both lists that are not names of the
    // project, the protocols or the function catalogue, numbers or units; a
    // line for lists of different lengths.
    std::vector<std::string> Untranslated(const std::vector<std::string>& english,
                                          const std::vector<std::string>& chinese);

private:
    std::unique_ptr<velmora::testing::CWindowManager> m_windowManager;
    std::unique_ptr<CGatewayLinks> m_links;
    wxFrame* m_parent = nullptr;
    std::unique_ptr<CDlgJavaScript> m_editor;
    CDriverNode* m_netDriver = nullptr;
    CDriverNode* m_serialDriver = nullptr;
    CChannelNode* m_channel = nullptr;
    CDeviceNode* m_device = nullptr;
    CTagItem* m_tag = nullptr;
    std::string m_screenshot;
    bool m_looked = false;
    std::vector<std::string> m_texts;
};

}  // namespace velmora::tool::testing
