/*
 * Changes one column of several tags at once and checks the tags, the Modbus registry and the
 * document's modified flag afterwards. The fixture makes three tags and answers the two dialogs
 * itself: names and descriptions go through the replace dialog, while addresses and value lists go
 * through a hook that records the request and returns a prepared choice. A test therefore has to
 * set that choice before it calls BatchModify. The last three tests call the numbering functions
 * directly, without a view.
 */
#include <gtest/gtest.h>

#include <wx/combobox.h>

#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_replace.h"
#include "registry/modbus_registry.h"
#include "support/beep_count.h"
#include "tag_view_fixture.h"
#include "views/batch_modify.h"
#include "views/tag_columns.h"

namespace velmora::tool::testing {
namespace {

// The multiply dialog answered with a fixed choice; the requests it saw kept.
struct FixedMultiply {
    MultiplyChoice choice;
    std::vector<MultiplyRequest> requests;
};

class BatchModifyTest : public TagViewTest {
protected:
    void SetUp() override {
        TagViewTest::SetUp();
        // Tag0, Tag1 and Tag2 get Modbus addresses 50, 51 and 52 but share register address "1".
        // The order of targets is the order in which numbers are handed out.
        for (int i = 0; i < 3; ++i) targets.push_back(&AddWord(*device, "Tag" + std::to_string(i), "1", 50 + i));
        doc->SelectNode(device);
        CTagView::Hooks hooks;
        // The choice is read when the hook is called, not when it is installed, so one test can
        // change it between several BatchModify calls.
        hooks.batchAsker.multiply = [this](const MultiplyRequest& request) -> std::optional<MultiplyChoice> {
            multiply.requests.push_back(request);
            return multiply.choice;
        };
        view->SetHooks(hooks);
    }
    // The replace dialog answered by typing into its two fields.
    static ExpectDialog<CDlgReplace> Typing(const std::string& find, const std::string& with) {
        // Both texts are captured by value, since the returned expectation outlives this call and
        // the references passed to it.
        return ExpectDialog<CDlgReplace>([find, with](CDlgReplace& dialog) {
            static_cast<wxComboBox*>(dialog.FindWindow(IDC_REPLACE_FIND))->SetValue(find);
            static_cast<wxTextCtrl*>(dialog.FindWindow(IDC_REPLACE_WITH))->SetValue(with);
            return wxID_OK;
        });
    }
    void Replace(int column, const std::string& find, const std::string& with) {
        wxTEST_DIALOG(view->BatchModify(column, targets), Typing(find, with));
    }
    // As Replace, and the message that follows kept in `message`.
    void ReplaceWithMessage(int column, const std::string& find, const std::string& with, std::string& message) {
        // The expectations are met in the order given: the replace dialog first, then the message.
        // An unexpected or missing message fails the test, which is why Replace is a separate
        // helper for the silent cases.
        wxTEST_DIALOG(view->BatchModify(column, targets), Typing(find, with), ExpectMessage(message, wxID_OK));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const CTagItem* tag : targets) names.push_back(tag->Name);
        return names;
    }

    std::vector<CTagItem*> targets;
    FixedMultiply multiply;
};

TEST_F(BatchModifyTest, ModbusAddressesAscendFromTheChosenBaseAndMoveTheirRegisters) {
    // Base 100 with step 2 gives 100, 102 and 104 to the three tags in target order.
    multiply.choice = {"100", kMultiplyAscending, 2};
    view->BatchModify(kColModbusAddress, targets);

    ASSERT_EQ(multiply.requests.size(), 1u);
    EXPECT_TRUE(multiply.requests[0].ascendingOnly);
    EXPECT_EQ(multiply.requests[0].values, (std::vector<std::string>{"50", "51", "52"}));
    CModbusRegistry& registry = device->GetRegistry();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(targets[i]->ModbusAddr, 100 + 2 * i);
        // A move has two halves: the new register must hold the tag's id, and the old one (50, 51
        // or 52) must be back to 0, or it would still lead to a tag that has left it.
        EXPECT_EQ(registry.GetTagHandle(device->GetUnit(), kModbusHoldingRegisters, 100 + 2 * i), targets[i]->Id());
        EXPECT_EQ(registry.GetTagHandle(device->GetUnit(), kModbusHoldingRegisters, 50 + i), 0u);
    }
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Cell(2, kColModbusAddress), "104");
}

TEST_F(BatchModifyTest, RegisterAddressesKeepTheBasePrefixWithItsLeadingZeros) {
    // The base splits into the prefix "Tag00" and the number 7, and each number is appended to
    // that prefix: 7, 8 and 9 give Tag007, Tag008 and Tag009.
    multiply.choice = {"Tag007", kMultiplyAscending, 1};
    view->BatchModify(kColAddress, targets);
    EXPECT_EQ(targets[0]->Address, "Tag007");
    EXPECT_EQ(targets[1]->Address, "Tag008");
    EXPECT_EQ(targets[2]->Address, "Tag009");
}

TEST_F(BatchModifyTest, ValueListColumnsTakeTheChosenValue) {
    // With kMultiplySame each tag takes the chosen text itself, here the display name of a data
    // type, which is turned back into its constant.
    multiply.choice = {"Float (4Byte)", kMultiplySame, 1};
    view->BatchModify(kColDataType, targets);
    for (const CTagItem* tag : targets) EXPECT_EQ(tag->DataType, kTypeFloat);
    EXPECT_FALSE(multiply.requests.back().ascendingOnly);

    multiply.choice = {"Input Status", kMultiplySame, 1};
    view->BatchModify(kColRegisterType, targets);
    for (const CTagItem* tag : targets) {
        // Choosing a register kind by name also sets the fields that depend on it: its id, the
        // digital flag and the writable flag.
        EXPECT_EQ(tag->RegisterID, 1);
        EXPECT_EQ(tag->RegisterName, "Input Status");
        EXPECT_EQ(tag->Digital, 1);
        EXPECT_EQ(tag->Writable, 0);
    }

    // Only the Modbus type changes, so each tag keeps its address but must move from the holding
    // registers to the inputs at that same address.
    multiply.choice = {"1X(Input Status)", kMultiplySame, 1};
    view->BatchModify(kColModbusType, targets);
    CModbusRegistry& registry = device->GetRegistry();
    for (const CTagItem* tag : targets) {
        EXPECT_EQ(tag->ModbusType, kModbusInputs);
        EXPECT_EQ(registry.GetTagHandle(device->GetUnit(), kModbusInputs, tag->ModbusAddr), tag->Id());
        EXPECT_EQ(registry.GetTagHandle(device->GetUnit(), kModbusHoldingRegisters, tag->ModbusAddr), 0u);
    }

    // A name the driver does not have leaves the register kind chosen above in place.
    multiply.choice = {"No such kind", kMultiplySame, 1};
    view->BatchModify(kColRegisterType, targets);
    EXPECT_EQ(targets[0]->RegisterName, "Input Status");
}

TEST_F(BatchModifyTest, ReplaceInNamesKeepsTheNameRulesAndReportsTheRowsItLeft) {
    // Occupies the name that Tag1 would get, so that one of the three renames has to fail while
    // the other two go through.
    AddWord(*device, "Pump1", "9", 9);
    std::string message;
    // "Tag" to "Pump": Tag1 would become Pump1, which another tag has.
    ReplaceWithMessage(kColName, "Tag", "Pump", message);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Pump0", "Tag1", "Pump2"}));
    EXPECT_NE(message.find("Tag1"), std::string::npos);

    struct Case {
        std::string find, with;
    };
    // One replacement puts a dot in the name, the other makes it too long: "Pump0" would become 40
    // x's and a 0. Tag1 does not contain "Pump", so the message lists just Pump0 and Pump2 as left
    // unchanged.
    for (const Case& test : {Case{"Pump", "a.b"}, Case{"Pump", std::string(40, 'x')}}) {
        message.clear();
        ReplaceWithMessage(kColName, test.find, test.with, message);
        EXPECT_EQ(Names(), (std::vector<std::string>{"Pump0", "Tag1", "Pump2"})) << test.with;
        EXPECT_NE(message.find("Pump0, Pump2"), std::string::npos) << message;
    }
    Replace(kColName, "Pump", "");  // an empty replacement changes nothing
    EXPECT_EQ(Names(), (std::vector<std::string>{"Pump0", "Tag1", "Pump2"}));
}

TEST_F(BatchModifyTest, ReplaceInDescriptionsReplacesOrClearsThemAll) {
    for (CTagItem* tag : targets) tag->Description = "old pump old";
    Replace(kColDescription, "old", "new");
    for (const CTagItem* tag : targets) EXPECT_EQ(tag->Description, "new pump new");
    // An empty search text stands for the whole description and clears it; the replacement
    // "ignored" is not used.
    Replace(kColDescription, "", "ignored");
    for (const CTagItem* tag : targets) EXPECT_EQ(tag->Description, "");
}

TEST_F(BatchModifyTest, ATextWithAControlCharacterIsRefusedNamingTheField) {
    // Counts from here on. Each of the three refusals below, two from the replace dialog and one
    // from the multiply choice, has to beep once.
    testing::BeepCount beeps;
    const struct {
        int column;
        const char* message;
    } cases[] = {{kColName, "'Name' does not accept control characters!"},
                 {kColDescription, "'Description' does not accept control characters!"}};
    for (const auto& c : cases) {
        std::string message;
        ReplaceWithMessage(c.column, "Tag", "T\x1B", message);
        EXPECT_EQ(message, c.message);
    }
    // The multiply path has to make the same check on the base text, since that text never passes
    // through the replace dialog.
    multiply.choice = {"A\x01", kMultiplyAscending, 1};
    std::string message;
    wxTEST_DIALOG(view->BatchModify(kColAddress, targets), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "'RegAddress' does not accept control characters!");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Tag0", "Tag1", "Tag2"}));
    EXPECT_EQ(targets[0]->Address, "1");
    EXPECT_EQ(beeps.Count(), 3);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(BatchModifyTest, CancelChangesNothing) {
    for (int column : {kColModbusAddress, kColDataType}) {
        // Empty hooks take away the fixture's answer, so the prepared choice cannot reach these
        // two columns.
        view->SetHooks({});  // no multiply dialog answers: Cancel
        view->BatchModify(column, targets);
    }
    wxTEST_DIALOG(view->BatchModify(kColName, targets),
                  ExpectDialog<CDlgReplace>([](CDlgReplace&) { return wxID_CANCEL; }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Tag0", "Tag1", "Tag2"}));
    EXPECT_EQ(targets[2]->ModbusAddr, 52);
    EXPECT_FALSE(doc->IsModified());
}

TEST(SplitTrailingNumber, SplitsOffTheLastNumberAndKeepsLeadingZerosInThePrefix) {
    struct Case {
        std::string text;
        int number;
        std::string prefix;
    };
    // The number is cut to at most nine digits, which fit an int: "A12345678901" gives 345678901
    // and leaves "A12" in the prefix. Of a run of zeros just the last is taken as the number, so
    // "Tag000" leaves "Tag00". Text without digits at its end counts as 0 and stays whole.
    const Case cases[] = {{"Tag007", 7, "Tag00"}, {"100", 100, ""}, {"R0", 0, "R"},       {"Tag000", 0, "Tag00"},
                          {"Name", 0, "Name"},    {"", 0, ""},      {"A12345678901", 345678901, "A12"}};
    for (const Case& test : cases) {
        std::string text = test.text;
        EXPECT_EQ(SplitTrailingNumber(text), test.number) << test.text;
        EXPECT_EQ(text, test.prefix) << test.text;
    }
}

TEST(NumberAddresses, BitMaskedTagsTakeTheBitOfTheirNumberWhenTheTypeHasIt) {
    CTagItem word, dword, boolean;
    for (CTagItem* tag : {&word, &dword, &boolean}) tag->EnableSubAddr = 1;
    word.DataType = kTypeWord;
    dword.DataType = kTypeDWord;
    boolean.DataType = kTypeBoolean;
    boolean.Name = "B";
    // Numbers 15, 25 and 35 go to the tags in turn. Bit 15 is the highest of a Word and bit 25
    // fits a DWord, but the Boolean has no bit 35, so it keeps its mask and its name is returned.
    const std::vector<std::string> kept = NumberAddresses({&word, &dword, &boolean}, {"15", kMultiplyAscending, 10});
    EXPECT_EQ(word.SubAddress, 1u << 15);
    EXPECT_EQ(dword.SubAddress, 1u << 25);
    EXPECT_EQ(boolean.SubAddress, 0u);
    EXPECT_EQ(kept, std::vector<std::string>{"B"});
}

TEST(NumberModbusAddresses, AddressesOutsideTheServersRangeAreNotGiven) {
    CTagItem first, second;
    second.Name = "Second";
    first.ModbusAddr = second.ModbusAddr = 5;
    // The first tag gets 10000, which is still accepted. The second would get 10001, so it keeps
    // address 5 and is reported by name.
    const std::vector<std::string> kept = NumberModbusAddresses({&first, &second}, {"10000", kMultiplyAscending, 1});
    EXPECT_EQ(first.ModbusAddr, 10000);
    EXPECT_EQ(second.ModbusAddr, 5);
    EXPECT_EQ(kept, std::vector<std::string>{"Second"});
}

}  // namespace
}  // namespace velmora::tool::testing
