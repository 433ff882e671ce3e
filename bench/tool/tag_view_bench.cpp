// Usage: xvfb-run -a bench_tag_view [runs]
// One device of 10,000 holding-register tags (names, addresses and Modbus
// addresses in scattered order) shown in the tag view. Timed, median of the
// runs: the view filled and sorted from the document's hint, each column's
// sort, and select-all + copy + paste into an empty device through the
// clipboard. Beside them, from the same run: a plain report list filled with
// the same 10,000 rows, and the model's own copy and paste of the same tags
// without view or clipboard. Goals: fill and sort under 200 ms, select-all +
// copy + paste under 2 s.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "document/doc.h"
#include "exchange/node_tag_target.h"
#include "exchange/tag_clipboard.h"
#include "plant_project.h"
#include "protocol/protocol_description.h"
#include "support/project_builder.h"
#include "tag/tag_item.h"
#include "views/tag_columns.h"
#include "views/tag_view.h"

namespace {

using namespace velmora::tool;
using namespace velmora::tool::testing;
using velmora::bench::Clock;
using velmora::bench::Median;
using velmora::bench::Ms;

constexpr int kTags = 10000;
constexpr double kGoalFillMs = 200.0;
constexpr double kGoalCopyPasteMs = 2000.0;

// The document needs its views when it is built, while CTagView needs the finished document, so
// this object goes in between and passes hints on once view is set. While view is null, hints are
// dropped.
class Forward : public IDocViews {
public:
    void OnUpdate(int hint, const void* object) override {
        if (view) view->OnUpdate(hint, object);
    }
    void OnTitleChanged(const std::string&) override {}
    CTagView* view = nullptr;
};

void FillDevice(CDeviceNode& device) {
    std::vector<CTagItem*> tags;
    for (int i = 0; i < kTags; ++i) {
        // 7919 shares no factor with 10000, so each value from 0 to 9999 comes up exactly once and
        // names and addresses stay unique: i = 1 gives 7919, i = 2 gives 15838 % 10000 = 5838.
        // Another kTags must keep that property, and its product with 7919 must fit an int.
        const int scattered = (i * 7919) % kTags;
        // For i = 1 this gives Flow_7920, address 47920 and Modbus address 23758. Tripled,
        // scattered stays below 30000, so % 60000 never folds two tags onto one Modbus address.
        // The last texts do repeat, as i % 97 has only 97 values.
        tags.push_back(velmora::bench::NewHoldingTag("Flow_" + std::to_string(scattered + 1),
                                                     std::to_string(40001 + scattered), 1 + (scattered * 3) % 60000,
                                                     "Flow of line " + std::to_string(i % 97)));
    }
    device.AddTags(tags);
    for (CTagItem* tag : tags) tag->EnterModbusAddress();
}

// The peer: the same rows put into a plain (non-virtual) report list.
double FillPlainList(wxWindow* parent, const CGroupNode& device) {
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 400), wxLC_REPORT);
    for (int column = 0; column < kTagColumnCount; ++column) list->AppendColumn(std::to_string(column), wxLIST_FORMAT_LEFT, 80);
    // The clock starts once the columns exist, so only the rows and their painting are measured.
    const auto start = Clock::now();
    list->Freeze();
    long row = 0;
    for (const CTagItem* tag : device.Tags()) {
        // InsertItem creates the row and fills column 0; SetItem needs an existing row, which is
        // why the inner loop starts at 1.
        list->InsertItem(row, wxString::FromUTF8(TagCellText(*tag, 0)));
        for (int column = 1; column < kTagColumnCount; ++column)
            list->SetItem(row, column, wxString::FromUTF8(TagCellText(*tag, column)));
        ++row;
    }
    list->Thaw();
    list->Update();
    const double took = Ms(Clock::now() - start);
    // Each run makes its own list, so it is removed again, outside the timed span, before the next
    // run.
    list->Destroy();
    return took;
}

// The result becomes the exit code: 0 when all goals are met, 1 when a paste lost or added tags, 2
// when a goal is missed.
int Run(int runs) {
    SetProtocolFolder(std::filesystem::path(VELMORA_BIN_DIR) / "Protocol");
    Forward views;
    CDoc doc(CDoc::Services{&views, nullptr, nullptr, nullptr, nullptr});
    CProjectModel& model = doc.Model();
    CChannelNode& channel = AddChannel(AddDriver(model, "Plant", "netmbap"), "Line");
    CDeviceNode& source = AddDevice(channel, "Source", 1);
    FillDevice(source);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 600));
    auto* view = new CTagView(frame, doc);
    // Connected only after FillDevice, so adding the 10,000 tags causes no view updates.
    views.view = view;
    frame->Show();
    wxYield();

    std::vector<double> fills, sorts, plains;
    for (int run = 0; run < runs; ++run) {
        // Moving the selection to the channel makes selecting the source a real change in every
        // run. The yield works off pending events before the clock starts.
        doc.SelectNode(&channel);
        wxYield();
        auto start = Clock::now();
        doc.SelectNode(&source);
        // Update repaints at once instead of leaving it to a later event, so the painting counts
        // in the time.
        view->Update();
        fills.push_back(Ms(Clock::now() - start));
        double slowest = 0;
        for (int column = 0; column < kTagColumnCount; ++column) {
            start = Clock::now();
            view->ClickColumn(column);
            view->Update();
            // Only the run's slowest column is kept, so the goal has to hold for the worst column
            // and not for an average.
            slowest = std::max(slowest, Ms(Clock::now() - start));
        }
        sorts.push_back(slowest);
        plains.push_back(FillPlainList(frame, source));
    }

    std::vector<double> copies, modelCopies;
    for (int run = 0; run < runs; ++run) {
        // New devices in every run keep each paste going into an empty one; otherwise the count
        // check below would see the tags of earlier runs too.
        CDeviceNode& target = AddDevice(channel, "Target" + std::to_string(run), 10 + run);
        CDeviceNode& bare = AddDevice(channel, "Bare" + std::to_string(run), 40 + run);
        doc.SelectNode(&source);
        wxYield();
        auto start = Clock::now();
        for (long row = 0; row < view->GetItemCount(); ++row) view->SelectRow(row);
        view->CopySelected();
        // The paste goes to the selected device, so this switch belongs to the timed work,
        // including the view's change to the target.
        doc.SelectNode(&target);
        view->Paste();
        view->Update();
        copies.push_back(Ms(Clock::now() - start));
        // Checked after the time is taken. A paste that dropped rows would otherwise pass as a
        // fast one.
        if (target.Tags().GetCount() != static_cast<std::size_t>(kTags)) {
            std::fprintf(stderr, "paste gave %zu tags\n", target.Tags().GetCount());
            return 1;
        }

        start = Clock::now();
        const std::vector<const CTagItem*> all(source.Tags().begin(), source.Tags().end());
        const std::string block = CopyTags(all);
        CNodeTagTarget into(bare);
        PasteTags(block, into);
        modelCopies.push_back(Ms(Clock::now() - start));
    }
    // The view goes down with its frame, while doc lives until Run returns; clearing the pointer
    // first keeps a late hint from reaching a destroyed view.
    views.view = nullptr;
    frame->Destroy();
    wxYield();

    const double fill = Median(fills), sort = Median(sorts), plain = Median(plains);
    const double copy = Median(copies), modelCopy = Median(modelCopies);
    std::printf("tag view, %d tags in one device, median of %d runs\n", kTags, runs);
    std::printf("  fill and sort            %8.1f ms   plain list fill %8.1f ms   ratio %.2f   goal < %.0f ms: %s\n", fill,
                plain, fill / plain, kGoalFillMs, fill < kGoalFillMs ? "met" : "MISSED");
    std::printf("  slowest column sort      %8.1f ms   goal < %.0f ms: %s\n", sort, kGoalFillMs,
                sort < kGoalFillMs ? "met" : "MISSED");
    std::printf("  select all, copy, paste  %8.1f ms   model copy+paste %7.1f ms   ratio %.2f   goal < %.0f ms: %s\n", copy,
                modelCopy, copy / modelCopy, kGoalCopyPasteMs, copy < kGoalCopyPasteMs ? "met" : "MISSED");
    // Column sorts are held to the fill goal. The comparisons are strict, so exactly 200 ms is a
    // miss.
    return fill < kGoalFillMs && sort < kGoalFillMs && copy < kGoalCopyPasteMs ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, and max turns that into one run, so the medians
    // always have a value to work on.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The app object has to be set before wxEntryStart, which works with the instance it finds.
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;  // the run count is ours, not the toolkit's
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run -a\n");
        return 1;
    }
    const int result = Run(runs);
    // No main loop runs here; events are handled only in the yields and updates of Run. The steps
    // wxEntry would do at the end are therefore done by hand, OnExit before the cleanup.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
