// The tag dialog: proposed values, the data-type and mask rules, scaling,
// the Modbus server address claim, and every refusal with the owner unchanged.
#include <wx/propdlg.h>
#include <wx/stattext.h>

#include "common/profile_store.h"
#include "dialogs/dlg_tag.h"
#include "dialogs/mask_bit_combo.h"
#include "node_test_support.h"
#include "support/project_builder.h"
#include "support/beep_count.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

// Drives CDlgTag against a document that holds a netmbap driver, a Line network and a Pump device.
// Some tests build the dialog on the stack and read its controls without showing it; others run
// the document's New Tag command or EditTagProperties, with modal expectations playing the user.
// Values() prepares a function that types a tag's fields and records the name, and NewTag() runs
// the command with such a function and looks the result up by that name. The tests then compare
// the tag with the device's list, the Modbus registry, the log and the stored profile.
constexpr int kCoilRow = 0;
constexpr int kHoldingRow = 3;  // netmbap's "Holding Register"

// Holds the nodes the tests work under. The pointers are set anew by SetUp for each test, after
// the base fixture has prepared the document they are made in.
class TagDialog : public NodeDialogTest {
protected:
    void SetUp() override {
        NodeDialogTest::SetUp();
        driver = &NewDriver("netmbap", "Field");
        device = &NewDevice(NewNetwork(*driver, "Line"), "Pump", 1);
    }

    // A new tag through the document's command; the one made, or null.
    CTagItem* NewTag(CGroupNode& owner, const std::function<void(CDlgTag&)>& fill) {
        // The command takes its owner from the selected node, so the selection has to come before
        // doc->NewTag().
        doc->SelectNode(&owner);
        wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>(fill));
        // The lookup goes by lastName, which Values() must have set by now. A refused dialog
        // therefore gives null only if the owner has no tag of exactly that name; an older tag
        // with the same name would be returned instead.
        return last = owner.Tags().GetCount() ? FindTag(owner) : nullptr;
    }
    CTagItem* FindTag(CGroupNode& owner) const {
        // The comparison is exact, letter case included, unlike the dialog's own check, which
        // refuses LEVEL beside Level.
        for (CTagItem* tag : owner.Tags())
            if (tag->Name == lastName) return tag;
        return nullptr;
    }
    // Fills name, register kind, address, data type and Modbus holding register address.
    std::function<void(CDlgTag&)> Values(std::string name, std::string address, int dataType, int modbusAddr,
                                         int registerRow = kHoldingRow) {
        // Recorded when Values() is called, not when the returned function runs. A test that wraps
        // Values() in its own lambda calls it while the dialog is open, which is still before
        // NewTag() searches.
        lastName = name;
        // Captures by value, because the returned function outlives the strings passed in here.
        return [=](CDlgTag& d) {
            SetText(d, IDC_TAG_NAME, name);
            Choose(d, IDC_TAG_REGISTER, registerRow);
            SetText(d, IDC_TAG_ADDRESS, address);
            // The list has no row for None, so a type's row is its code less one.
            Choose(d, IDC_DATA_TYPE, dataType - 1);
            Choose(d, IDC_MODBUS_TYPE, kModbusHoldingRegisters);
            SetText(d, IDC_MODBUS_ADDRESS, std::to_string(modbusAddr));
        };
    }
    CMaskBitCombo& Bits(CDlgTag& d) { return Control<CMaskBitCombo>(d, IDC_TAG_MASK_BITS); }
    bool Enabled(CDlgTag& d, int id) { return Control<wxWindow>(d, id).IsEnabled(); }
    // IsShown() tells a control's own state even when the dialog around it is not on screen, which
    // lets tests read a dialog they never show.
    bool Shown(CDlgTag& d, int id) { return Control<wxWindow>(d, id).IsShown(); }

    CDriverNode* driver = nullptr;
    CDeviceNode* device = nullptr;
    CTagItem* last = nullptr;
    std::string lastName;
};

// Relies on a profile without stored values: a tag accepted earlier would change the proposals, as
// the scaling test shows with its second dialog.
TEST_F(TagDialog, AnEmptyProfileProposesTheDefaults) {
    CDlgTag d(parent, *device);
    EXPECT_EQ(EditText(d, IDC_TAG_NAME), "Tag_1");
    EXPECT_EQ(EditText(d, IDC_MODBUS_ADDRESS), "1");
    EXPECT_EQ(ChosenText(d, IDC_TAG_REGISTER), "Coil Status");
    EXPECT_EQ(ChosenText(d, IDC_DATA_TYPE), "Boolean");  // the register kind is a bit kind
    EXPECT_EQ(ChosenText(d, IDC_MODBUS_TYPE), "0X(Coil Status)");
    EXPECT_EQ(ChosenText(d, IDC_TAG_HISTORY), "None");
    EXPECT_FALSE(Enabled(d, IDC_TAG_SCALING_ENABLE));
    EXPECT_FALSE(Shown(d, IDC_TAG_MASK_BITS));

    // Leaving Boolean for Float makes scaling available, but the settings button stays off until
    // the check box is ticked.
    Choose(d, IDC_DATA_TYPE, kTypeFloat - 1);
    EXPECT_TRUE(Enabled(d, IDC_TAG_SCALING_ENABLE));
    EXPECT_FALSE(Enabled(d, IDC_TAG_SCALING_SETTING));
    SetCheck(d, IDC_TAG_SCALING_ENABLE, true);
    EXPECT_TRUE(Enabled(d, IDC_TAG_SCALING_SETTING));
    // The default scaling maps 0 to 10 onto 0 to 1 with no offset. The summary ends in a line
    // break that belongs to the expected text.
    EXPECT_EQ(Text(d, IDC_TAG_SCALING_SUMMARY), "Scaling: offset is 0, input range 0 to 10 scales to 0 to 1\n");
    SetCheck(d, IDC_TAG_SCALING_ENABLE, false);
    EXPECT_EQ(Text(d, IDC_TAG_SCALING_SUMMARY), "");
}

// Checks how many registers each type occupies by the place the following tag gets: DWord goes to
// 4 and the next tag to 6, so it takes two, while Boolean, Word and Short take one each.
TEST_F(TagDialog, EveryDataTypeClaimsItsOwnRegisters) {
    // All ask for holding register 1; each is placed after the registers of the one before.
    const struct {
        int dataType;
        int modbusAddr;
    } expected[] = {{kTypeBoolean, 1}, {kTypeWord, 2}, {kTypeShort, 3}, {kTypeDWord, 4},
                    {kTypeLong, 6},    {kTypeFloat, 8}, {kTypeDouble, 10}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.dataType);
        // The type code doubles as the register address, which keeps the addresses distinct; a
        // repeated one would be refused before any Modbus address is claimed.
        CTagItem* tag = NewTag(*device, Values("T" + std::to_string(e.dataType), std::to_string(e.dataType), e.dataType, 1));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->DataType, e.dataType);
        EXPECT_EQ(tag->ModbusAddr, e.modbusAddr);
        EXPECT_EQ(tag->RegisterName, "Holding Register");
        EXPECT_EQ(tag->Writable, 1);
        // The registry must hand back this very tag at its first register, so the claim is checked
        // as well as the number stored in the tag.
        EXPECT_EQ(doc->Model().Registry().GetTag(device->GetUnit(), kModbusHoldingRegisters, e.modbusAddr), tag);
    }
    EXPECT_EQ(device->Tags().GetCount(), std::size(expected));
}

TEST_F(TagDialog, TakenModbusAddressesAreMovedAndReported) {
    NewTag(*device, Values("Speed", "1", kTypeFloat, 10));  // registers 10 and 11
    // Empties the log, so that at(0) below is the message about the next tag.
    log->Take();
    // The same first register: moved past the float.
    CTagItem* same = NewTag(*device, Values("Same", "2", kTypeWord, 10));
    // The float holds 10 and 11, so a request for 10 ends at the first free register after it, 12.
    EXPECT_EQ(same->ModbusAddr, 12);
    EXPECT_EQ(log->Take().at(0), "'Field.Line.Pump.Same'modbus register type 4X(Holding Register) address adjust to 12.");
    // Its second register: moved as well.
    CTagItem* overlapping = NewTag(*device, Values("Overlap", "3", kTypeWord, 11));
    // Register 11 is the float's second half and 12 now belongs to Same, which leaves 13.
    EXPECT_EQ(overlapping->ModbusAddr, 13);
    EXPECT_EQ(log->Take().at(0), "'Field.Line.Pump.Overlap'modbus register type 4X(Holding Register) address adjust to 13.");
    EXPECT_TRUE(doc->ReportRegisterUsage());
}

// Walks one dialog through a chain of changes, so each expectation depends on the steps before it.
// Values() is applied straight to the dialog and no tag reaches the device.
TEST_F(TagDialog, TheMaskFollowsTheDataTypeAndTurnsScalingOff) {
    CDlgTag d(parent, *device);
    Values("Bits", "7", kTypeWord, 1)(d);
    ASSERT_TRUE(Shown(d, IDC_TAG_MASK_BITS));
    EXPECT_EQ(Bits(d).GetCount(), 16);
    // A mask and scaling exclude each other: ticking the mask greys out scaling, and clearing it
    // gives scaling back and greys out the bit list.
    SetCheck(d, IDC_TAG_MASK_ENABLE, true);
    EXPECT_FALSE(Enabled(d, IDC_TAG_SCALING_ENABLE));
    SetCheck(d, IDC_TAG_MASK_ENABLE, false);
    EXPECT_TRUE(Enabled(d, IDC_TAG_SCALING_ENABLE));
    EXPECT_FALSE(Enabled(d, IDC_TAG_MASK_BITS));
    // Now scaling is on first, and the mask has to clear its check box and summary, not just
    // disable it; otherwise the tag could be saved with both.
    SetCheck(d, IDC_TAG_SCALING_ENABLE, true);
    SetCheck(d, IDC_TAG_MASK_ENABLE, true);
    EXPECT_FALSE(Control<wxCheckBox>(d, IDC_TAG_SCALING_ENABLE).GetValue());
    EXPECT_EQ(Text(d, IDC_TAG_SCALING_SUMMARY), "");

    Bits(d).SetChecked(0, true);
    Bits(d).SetChecked(15, true);
    EXPECT_EQ(Bits(d).GetValue().utf8_string(), "0, 15");
    // DWord keeps the checked bits over 32 items.
    Choose(d, IDC_DATA_TYPE, kTypeDWord - 1);
    EXPECT_EQ(Bits(d).GetCount(), 32);
    // Bit 31 exists in a DWord but not in a Word. It is checked here so that the change back to
    // Word has something to drop.
    Bits(d).SetChecked(31, true);
    EXPECT_EQ(Bits(d).GetValue().utf8_string(), "0, 15, 31");
    Choose(d, IDC_DATA_TYPE, kTypeWord - 1);
    ASSERT_TRUE(d.TakeValues());
    // TakeValues() has to succeed before the tag is taken. The caller then owns the tag, which is
    // why it lives in a unique_ptr here.
    std::unique_ptr<CTagItem> bits = d.TakeNewTag();
    EXPECT_EQ(bits->EnableSubAddr, 1);
    // Bits 0 and 15 give 0x0001 + 0x8000 = 0x8001; bit 31 left no trace. The address text lists
    // the same bits after the dot, as 7.0,15.
    EXPECT_EQ(bits->SubAddress, 0x8001u);
    EXPECT_EQ(bits->GetAddressText(), "7.0,15");
    EXPECT_EQ(bits->EnableScaling, 0);

    // Float hides the bit list, and the tag is saved without a mask.
    CDlgTag f(parent, *device);
    Values("NoBits", "8", kTypeWord, 2)(f);
    // The mask is switched on and a bit checked while the type is still Word, so the saved 0 below
    // comes from the change to Float and not from an untouched mask.
    SetCheck(f, IDC_TAG_MASK_ENABLE, true);
    Bits(f).SetChecked(3, true);
    Choose(f, IDC_DATA_TYPE, kTypeFloat - 1);
    EXPECT_FALSE(Shown(f, IDC_TAG_MASK_BITS));
    ASSERT_TRUE(f.TakeValues());
    EXPECT_EQ(f.TakeNewTag()->EnableSubAddr, 0);
}

// Opens the settings sheet from inside the running tag dialog: first with text that is no number,
// then with empty ranges, then with good values, which must reach the tag and the profile.
TEST_F(TagDialog, TheScalingSheetSetsTheFiveValues) {
    CTagItem* scaled = NewTag(*device, [&](CDlgTag& d) {
        // Called inside the fill function, so lastName becomes Scaled before NewTag() looks for
        // the tag.
        Values("Scaled", "20", kTypeFloat, 30)(d);
        SetCheck(d, IDC_TAG_SCALING_ENABLE, true);
        std::string message;
        // Two modal windows are expected in this order: the sheet, which the callback answers with
        // OK, and the message that the bad number brings up.
        wxTEST_DIALOG(Click(d, IDC_TAG_SCALING_SETTING), ExpectDialog<wxPropertySheetDialog>([&](wxPropertySheetDialog& s) {
                          EXPECT_EQ(s.GetTitle(), "Tag Process Settings");
                          EXPECT_EQ(EditText(s, IDC_SCALING_MAX_RAW), "10");
                          SetText(s, IDC_SCALING_MAX_RAW, "many");
                          return wxID_OK;
                      }),
                      ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, "Please enter a number.");
        // The refused sheet must leave the dialog's scaling alone, so the maximum is still the
        // default 10.
        EXPECT_EQ(d.Scaling().MaxRawRange, 10);
        // An empty range would divide by zero in the gateway.
        const CTagScaling kept = d.Scaling();
        // One pass empties the raw range and the other the engineering range, both by typing 10 to
        // 10, so a check that covers just one of them fails.
        for (const auto& [from, to] : {std::pair{IDC_SCALING_MIN_RAW, IDC_SCALING_MAX_RAW},
                                       std::pair{IDC_SCALING_MIN_ENG, IDC_SCALING_MAX_ENG}}) {
            // Cleared so that the text from the earlier refusal cannot satisfy the comparison in
            // this pass.
            message.clear();
            wxTEST_DIALOG(Click(d, IDC_TAG_SCALING_SETTING),
                          ExpectDialog<wxPropertySheetDialog>([&](wxPropertySheetDialog& s) {
                              SetText(s, from, "10");
                              SetText(s, to, "10");
                              return wxID_OK;
                          }),
                          ExpectMessage(message, wxID_OK));
            EXPECT_EQ(message, "The raw range and the engineering range must not be empty!");
            // The first pass typed 10 over the raw minimum and the second typed 10 over the
            // engineering maximum; comparing both fields shows that neither refusal stored
            // anything.
            EXPECT_EQ(d.Scaling().MinRawRange, kept.MinRawRange);
            EXPECT_EQ(d.Scaling().MaxEngRange, kept.MaxEngRange);
        }
        wxTEST_DIALOG(Click(d, IDC_TAG_SCALING_SETTING), ExpectDialog<wxPropertySheetDialog>([](wxPropertySheetDialog& s) {
                          SetText(s, IDC_SCALING_BIAS, "1.5");
                          SetText(s, IDC_SCALING_MIN_RAW, "4");
                          SetText(s, IDC_SCALING_MAX_RAW, "20");
                          SetText(s, IDC_SCALING_MIN_ENG, "-50");
                          SetText(s, IDC_SCALING_MAX_ENG, "150");
                          return wxID_OK;
                      }));
        EXPECT_EQ(Text(d, IDC_TAG_SCALING_SUMMARY), "Scaling: offset is 1.5, input range 4 to 20 scales to -50 to 150\n");
    });
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->EnableScaling, 1);
    EXPECT_EQ(scaled->Scaling.Bias, 1.5);
    EXPECT_EQ(scaled->Scaling.MinRawRange, 4);
    EXPECT_EQ(scaled->Scaling.MaxRawRange, 20);
    EXPECT_EQ(scaled->Scaling.MinEngRange, -50);
    EXPECT_EQ(scaled->Scaling.MaxEngRange, 150);
    // Accepted values are stored as text under the driver's name, netmbap, where the next dialog
    // picks up its proposals.
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "netmbap", "minEngRange", ""), "-50");

    // The next new tag proposes what was entered last, under a free name.
    CDlgTag next(parent, *device);
    EXPECT_EQ(EditText(next, IDC_TAG_NAME), "Scaled1");
    EXPECT_EQ(ChosenText(next, IDC_DATA_TYPE), "Float (4Byte)");
    EXPECT_TRUE(Control<wxCheckBox>(next, IDC_TAG_SCALING_ENABLE).GetValue());
    EXPECT_EQ(Text(next, IDC_TAG_SCALING_SUMMARY), "Scaling: offset is 1.5, input range 4 to 20 scales to -50 to 150\n");
}

// New Tag proposes the name used last, made free in the owner's list as a
// pasted tag's name is, so that OK takes it once another address is typed.
TEST_F(TagDialog, NewTagProposesAFreeNameThatOkTakes) {
    CGroupNode& group = AddGroup(*device, "Motor");
    const struct {
        const char* what;
        CGroupNode* owner;
        std::vector<const char*> typedBefore;  // tags entered with these names first
        const char* proposed;
    } steps[] = {
        {"first tag", device, {}, "Tag_1"},
        {"after Tag_1", device, {}, "Tag_2"},
        {"after a typed name", device, {"Level"}, "Level1"},
        {"another owner keeps the name", &group, {}, "Level1"},
        {"names taken in another letter case", device, {"flow8", "FLOW7"}, "FLOW9"},
    };
    // Each tag gets its own register address from this counter, since a repeated address under one
    // register kind is refused. The steps run in order on one device, and each proposal builds on
    // the name accepted before it.
    int address = 100;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (const char* name : step.typedBefore) NewTag(*device, Values(name, std::to_string(address++), kTypeWord, 1));
        std::string proposed;
        bool refused = false;
        // Has to follow the typed tags, because NewTag() moves the selection to the device.
        doc->SelectNode(step.owner);
        wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>([&](CDlgTag& d) {
                          proposed = EditText(d, IDC_TAG_NAME);
                          SetText(d, IDC_TAG_ADDRESS, std::to_string(address++));
                      }),
                      NoDialog(refused));
        // In the last step FLOW7 was used last and FLOW8 counts as taken by flow8, so the proposal
        // is FLOW9. The group has no tags, so there Level1 stays as it is.
        EXPECT_EQ(proposed, step.proposed);
        EXPECT_FALSE(refused) << "OK takes the proposal";
        EXPECT_NE(step.owner->FindTagByName(proposed), nullptr);
    }
}

TEST_F(TagDialog, TheScalingSheetKeepsEveryDigitOfItsValues) {
    // The values need more than the six significant digits that a plain %g prints: 16777215 would
    // become 1.67772e+07 and 123456.789 would become 123457.
    const std::pair<int, std::string> entered[] = {{IDC_SCALING_BIAS, "0.0001234567"},
                                                   {IDC_SCALING_MIN_RAW, "0"},
                                                   {IDC_SCALING_MAX_RAW, "16777215"},
                                                   {IDC_SCALING_MIN_ENG, "-0.1"},
                                                   {IDC_SCALING_MAX_ENG, "123456.789"}};
    CTagItem* scaled = NewTag(*device, [&](CDlgTag& d) {
        Values("Precise", "20", kTypeFloat, 40)(d);
        SetCheck(d, IDC_TAG_SCALING_ENABLE, true);
        wxTEST_DIALOG(Click(d, IDC_TAG_SCALING_SETTING), ExpectDialog<wxPropertySheetDialog>([&](wxPropertySheetDialog& s) {
                          for (const auto& [id, text] : entered) SetText(s, id, text);
                          return wxID_OK;
                      }));
        // Opened again and left with OK, the sheet shows and gives back the same values.
        wxTEST_DIALOG(Click(d, IDC_TAG_SCALING_SETTING), ExpectDialog<wxPropertySheetDialog>([&](wxPropertySheetDialog& s) {
                          for (const auto& [id, text] : entered) EXPECT_EQ(EditText(s, id), text);
                          return wxID_OK;
                      }));
    });
    ASSERT_NE(scaled, nullptr);
    // Exact comparison is intended: the text and the literal name the same double. A value passed
    // through a float on its way, such as -0.1, would differ.
    EXPECT_EQ(scaled->Scaling.Bias, 0.0001234567);
    EXPECT_EQ(scaled->Scaling.MaxRawRange, 16777215);
    EXPECT_EQ(scaled->Scaling.MinEngRange, -0.1);
    EXPECT_EQ(scaled->Scaling.MaxEngRange, 123456.789);
    // What the next new tag proposes.
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "netmbap", "Bias", ""), "0.0001234567");
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "netmbap", "maxEngRange", ""), "123456.789");
}

constexpr const char* kUnusableAddress = "Please input a register address that the device has!";

// Each case starts from a device with just the tag Level at holding register address 5, and must
// leave both the device's list and the model's total as they were.
TEST_F(TagDialog, RefusalsShowTheirMessageAndAddNothing) {
    NewTag(*device, Values("Level", "5", kTypeWord, 1));
    const int count = doc->Model().GetTagCount();
    struct Case {
        const char* what;
        std::function<void(CDlgTag&)> fill;
        const char* message;
    };
    // The first case leaves the name empty too, which fixes the order of the checks: the Modbus
    // address is reported before the name. The 22-digit register address does not fit in 64 bits.
    const Case cases[] = {
        {"Modbus address 0, before the name", [&](CDlgTag& d) { Values("", "6", kTypeWord, 0)(d); },
         "Please enter an integer between 1 and 10000."},
        {"Modbus address beyond the served block", [&](CDlgTag& d) { Values("A", "6", kTypeWord, 10001)(d); },
         "Please enter an integer between 1 and 10000."},
        {"empty register address", [&](CDlgTag& d) { Values("A", "", kTypeWord, 2)(d); }, kUnusableAddress},
        {"negative register address", [&](CDlgTag& d) { Values("A", "-5", kTypeWord, 2)(d); }, kUnusableAddress},
        {"register address that is no number", [&](CDlgTag& d) { Values("A", "abc", kTypeWord, 2)(d); },
         kUnusableAddress},
        {"register address beyond any register",
         [&](CDlgTag& d) { Values("A", "7000000000000000000000", kTypeWord, 2)(d); }, kUnusableAddress},
        {"empty name", [&](CDlgTag& d) { Values("", "6", kTypeWord, 2)(d); }, "Please input tag name"},
        {"name with a dot", [&](CDlgTag& d) { Values("A.B", "6", kTypeWord, 2)(d); }, "Name does not accept Dots!"},
        {"name with a control character", [&](CDlgTag& d) { Values("A\x01", "6", kTypeWord, 2)(d); },
         "'Name' does not accept control characters!"},
        {"description with a control character",
         [&](CDlgTag& d) {
             Values("A", "6", kTypeWord, 2)(d);
             SetText(d, IDC_DESCRIPTION, "a\x1B[0m");
         },
         "'Description' does not accept control characters!"},
        {"no register kind",
         [&](CDlgTag& d) {
             Values("A", "6", kTypeWord, 2)(d);
             Control<wxChoice>(d, IDC_TAG_REGISTER).SetSelection(wxNOT_FOUND);
         },
         "Please select register type."},
        {"name of another case", [&](CDlgTag& d) { Values("LEVEL", "6", kTypeWord, 2)(d); },
         "The name is already exist, please rename another one."},
        {"same register kind and address", [&](CDlgTag& d) { Values("Other", "5", kTypeWord, 2)(d); },
         "Collection Register Address '5' is already used by 'Level', please input another one!"},
    };
    // Counts from here on, so it must exist before the loop runs the refusals.
    testing::BeepCount beeps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        doc->SelectNode(device);
        wxTEST_DIALOG(doc->NewTag(), Fill<CDlgTag>(c.fill), ExpectMessage(message, wxID_OK));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(device->Tags().GetCount(), 1u);
        EXPECT_EQ(doc->Model().GetTagCount(), count);
    }
    // Four unusable addresses (empty, -5, abc, 22 digits) and two control characters, in the name
    // and in the description, make 6. The other refusals stay silent.
    EXPECT_EQ(beeps.Count(), 6) << "a control character and an unusable register address beep";
    // The same address under another register kind, or with a mask, is another tag.
    EXPECT_NE(NewTag(*device, Values("Coil5", "5", kTypeBoolean, 2, kCoilRow)), nullptr);
    // Level already holds plain address 5 in this register kind; checking bit 2 is what makes the
    // new tag differ from it.
    EXPECT_NE(NewTag(*device, [&](CDlgTag& d) {
                  Values("Bit5", "5", kTypeWord, 3)(d);
                  SetCheck(d, IDC_TAG_MASK_ENABLE, true);
                  Bits(d).SetChecked(2, true);
              }),
              nullptr);
}

// Confirming a tag unchanged must not count its own name, address or Modbus register as taken by
// another tag.
TEST_F(TagDialog, OkOnAnExistingTagKeepsItWhereItIs) {
    CTagItem* level = NewTag(*device, Values("Level", "5", kTypeWord, 9));
    NewTag(*device, Values("Flow", "6", kTypeWord, 9));
    // Flow asked for Level's register 9 and was moved, which wrote an adjust line. It is dropped
    // here so that the search below sees just the lines of the edit.
    log->Take();
    wxTEST_DIALOG(EXPECT_TRUE(EditTagProperties(parent, *doc, *level)),
                  Fill<CDlgTag>([](CDlgTag& d) { EXPECT_EQ(EditText(d, IDC_TAG_NAME), "Level"); }));
    EXPECT_EQ(level->Name, "Level");
    EXPECT_EQ(level->Address, "5");
    EXPECT_EQ(level->ModbusAddr, 9);
    EXPECT_EQ(doc->Model().Registry().GetTag(device->GetUnit(), kModbusHoldingRegisters, 9), level);
    for (const std::string& line : log->Take()) EXPECT_EQ(line.find("adjust"), std::string::npos) << line;
    EXPECT_EQ(device->Tags().GetCount(), 2u);
    EXPECT_TRUE(doc->IsModified());
}

// None, String and Time have no row in the list; OK keeps them.
TEST_F(TagDialog, OkKeepsTypesTheListDoesNotOffer) {
    for (int dataType : {kTypeNone, kTypeString, kTypeTime}) {
        SCOPED_TRACE(dataType);
        // Built by hand, because the dialog's list cannot choose these types. The addresses 100 +
        // type and 50 + type keep the tags apart.
        auto tag = std::make_unique<CTagItem>();
        tag->Name = "Text" + std::to_string(dataType);
        tag->RegisterID = 3;
        tag->Address = std::to_string(100 + dataType);
        tag->DataType = dataType;
        tag->ModbusType = kModbusHoldingRegisters;
        tag->ModbusAddr = 50 + dataType;
        tag->SetOwner(device);
        // Taken before release(), which leaves the unique_ptr empty.
        CTagItem* kept = tag.get();
        CTagItem* const added[] = {tag.release()};
        device->AddTags(added);
        wxTEST_DIALOG(EXPECT_TRUE(EditTagProperties(parent, *doc, *kept)), Fill<CDlgTag>([dataType](CDlgTag& d) {
                          // With no row selected, reading the type back as row + 1 would give -1 +
                          // 1 = 0 and lose the tag's real type; the check after the dialog guards
                          // against that.
                          EXPECT_EQ(Control<wxChoice>(d, IDC_DATA_TYPE).GetSelection(), wxNOT_FOUND);
                          // Text and time take no scaling; None may.
                          EXPECT_EQ(Control<wxWindow>(d, IDC_TAG_SCALING_ENABLE).IsEnabled(), dataType == kTypeNone);
                      }));
        EXPECT_EQ(kept->DataType, dataType);
    }
}

}  // namespace
}  // namespace velmora::tool::testing
