// The runtime's window at its default size on a desktop (openbox under Xvfb),
// each page in English and in Chinese: nothing drawn over anything else,
// nothing outside its parent, no text cut. Each leaves a screenshot.
#include <gmock/gmock.h>

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "common/language_resources.h"
#include "common/language_table.h"
#include "run_time_strings.h"
#include "support/window_layout.h"
#include "support/window_manager.h"
#include "support/wx_test_app.h"
#include "window_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kLangChineseSimplified = 2052;

class WindowLayout : public WindowTest, public ::testing::WithParamInterface<std::tuple<int, uint16_t>> {};

// True once the frame has given the notebook its client area and the
// notebook has given the shown page room for its controls; a window shown on
// a busy desktop gets its sizes later than it is mapped.
bool PageSized(CDlgMain& main) {
    const wxNotebook& tabs = main.Tabs();
    const wxWindow* page = tabs.GetCurrentPage();
    if (!page || !page->GetSizer() || tabs.GetSize() != main.GetClientSize()) return false;
    const wxSize needed = page->GetSizer()->GetMinSize();
    const wxSize given = page->GetClientSize();
    return given.x >= needed.x && given.y >= needed.y;
}

TEST_P(WindowLayout, ShowsEveryControlWholeAndApart) {
    const auto& [page, language] = GetParam();
    CWindowManager windowManager;
    ASSERT_TRUE(windowManager.Running()) << "openbox did not start";
    SelectAndStoreLanguage(language);
    CDlgMain& main = Open();
    main.Tabs().SetSelection(static_cast<std::size_t>(page));
    PumpUntil([&] { return PageSized(main); });  // a page never sized shows its faults below
    const std::vector<std::string> faults = LayoutFaults(main);
    SaveScreenshot(main, "layout_runtime_page" + std::to_string(page) + (language == kLangEnglish ? "_en" : "_zh"));
    EXPECT_THAT(faults, ::testing::IsEmpty());
}

// Both pages' texts, the first page shown first.
std::vector<std::string> PageTexts(CDlgMain& main) {
    std::vector<std::string> texts;
    for (std::size_t page = 0; page < main.Tabs().GetPageCount(); ++page) {
        main.Tabs().SetSelection(page);
        PumpFor(100ms);
        const std::vector<std::string> shown = ShownTexts(main);
        texts.insert(texts.end(), shown.begin(), shown.end());
    }
    return texts;
}

TEST_F(WindowTest, ShowsNoEnglishTextInChinese) {
    SelectAndStoreLanguage(kLangEnglish);
    const std::vector<std::string> english = PageTexts(Open());
    QuitOpenWindow();
    SelectAndStoreLanguage(kLangChineseSimplified);
    std::set<std::string> names{"VelmoraRunTime", "Unicode"};
    for (uint16_t language : RunTimeLanguage().ListLanguages()) names.insert(LanguageDisplayName(language));
    EXPECT_THAT(UntranslatedTexts(english, PageTexts(Open()), names), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(RunTime, WindowLayout,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(uint16_t{kLangEnglish}, uint16_t{kLangChineseSimplified})),
                         [](const auto& info) {
                             return "page" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == kLangEnglish ? "_en" : "_zh");
                         });

}  // namespace
}  // namespace velmora::testing
