#pragma once
// A tag view in a frame of its own over a real document: a network driver
// with one channel, two devices (the first with a group) and the document's
// hints forwarded to the view.
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "document/doc_fakes.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "support/wx_test_app.h"
#include "ui_fixture.h"
#include "views/tag_view.h"

namespace velmora::tool::testing {

class ForwardingViews : public IDocViews {
public:
    void OnUpdate(int hint, const void* object) override {
        if (view) view->OnUpdate(hint, object);
    }
    void OnTitleChanged(const std::string&) override {}
    CTagView* view = nullptr;
};

class TagViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        doc = std::make_unique<CDoc>(CDoc::Services{&views, nullptr, &prompts, nullptr, nullptr});
        CProjectModel& model = doc->Model();
        driver = &AddDriver(model, "Driver1", "netmbap");
        channel = &AddChannel(*driver, "Channel1");
        device = &AddDevice(*channel, "Device1", 1);
        other = &AddDevice(*channel, "Device2", 2);
        group = &AddGroup(*device, "Group1");
        m_host = new wxFrame(nullptr, wxID_ANY, "tags", wxDefaultPosition, wxSize(900, 500));
        view = new CTagView(m_host, *doc);
        views.view = view;
        m_host->Show();
        velmora::testing::PumpUntil([this] { return view->IsShownOnScreen(); });
    }
    void TearDown() override {
        CloseView();
        doc.reset();
        UiTest::TearDown();
    }
    // Destroys the view and its frame.
    void CloseView() {
        views.view = nullptr;
        view = nullptr;
        if (m_host) m_host->Destroy();
        m_host = nullptr;
        velmora::testing::PumpFor(std::chrono::milliseconds(20));
    }

    // A holding-register Word tag at the register address, served at the Modbus address.
    CTagItem& AddWord(CGroupNode& owner, const std::string& name, const std::string& address, int modbusAddr) {
        return AddTag(owner, name, 3, address, kTypeWord, kModbusHoldingRegisters, modbusAddr);
    }
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> names;
        for (std::size_t row = 0; row < view->ShownCount(); ++row) names.push_back(view->ShownTag(row)->Name);
        return names;
    }
    std::string Cell(long row, int column) const { return view->GetItemText(row, column).utf8_string(); }
    void SelectAll() {
        for (long row = 0; row < view->GetItemCount(); ++row) view->SelectRow(row);
    }

    ProtocolFolder protocols;
    TempFolder dir;
    FakePrompts prompts;
    ForwardingViews views;
    std::unique_ptr<CDoc> doc;
    CDriverNode* driver = nullptr;
    CChannelNode* channel = nullptr;
    CDeviceNode* device = nullptr;
    CDeviceNode* other = nullptr;
    CGroupNode* group = nullptr;
    CTagView* view = nullptr;

private:
    wxFrame* m_host = nullptr;
};

}  // namespace velmora::tool::testing
