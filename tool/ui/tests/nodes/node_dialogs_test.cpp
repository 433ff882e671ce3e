// The driver, channel, device and group dialogs: what OK makes and changes,
// the values they remember, and every refusal with the project unchanged.
#include <wx/stattext.h>

#include "common/profile_store.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_channel.h"
#include "dialogs/dlg_device.h"
#include "dialogs/dlg_driver.h"
#include "dialogs/dlg_group.h"
#include "node_test_support.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {
namespace {

// Each test opens the real dialogs through the document, fills their controls by id and then looks
// at the nodes that result. The refusal helpers return functions instead of running at once, so a
// table can list many bad inputs and one loop can run them. Each such function opens its dialog,
// enters the bad value and stores the message box's text in lastMessage, which the loop compares
// with the expected wording.
class NodeDialogs : public NodeDialogTest {
protected:
    // Opens the driver dialog with the plug-in and name; keeps the message shown.
    std::function<void()> DriverRefusal(std::string plugin, std::string name) {
        // The strings are captured by copy because the function runs after this helper has
        // returned and its parameters are gone.
        return [this, plugin, name] {
            wxTEST_DIALOG(doc->OnNewDriver(), Fill<CDlgDriver>([&](CDlgDriver& d) {
                              // The plug-in is found by its text, so the test does not depend on
                              // the order of the list.
                              Choose(d, IDC_DRIVER_LIST, Control<wxChoice>(d, IDC_DRIVER_LIST).FindString(plugin));
                              SetText(d, IDC_NODE_NAME, name);
                          }),
                          ExpectMessage(lastMessage, wxID_OK));
        };
    }
    // Opens a dialog of type T with one text control changed; keeps the message shown.
    template <class T>
    std::function<void()> TextRefusal(std::function<void()> open, int id, std::string text) {
        // Only one control is changed and the others keep what the dialog proposed, so the message
        // can be put down to that one value. The opener is copied too, but what it refers to
        // itself must still exist when the function runs.
        return [this, open, id, text] {
            wxTEST_DIALOG(open(), Fill<T>([&](T& d) { SetText(d, id, text); }), ExpectMessage(lastMessage, wxID_OK));
        };
    }

    // A member, since the refusal functions reach it through the fixture when they run. The last
    // message stays here until it is cleared or overwritten.
    std::string lastMessage;
};

// Follows one branch from driver to group, each dialog opened on the node that the one before it
// made. Nothing has been entered for the plug-in yet at the channel, device and group steps, so
// the proposed names are the numbered ones.
TEST_F(NodeDialogs, NewCommandsBuildTheTreeWithTheEnteredValues) {
    CDriverNode& driver = NewDriver("netmbap", "Field");
    EXPECT_EQ(driver.PluginName, "netmbap");
    EXPECT_EQ(driver.PluginType, kPluginNetwork);
    EXPECT_EQ(driver.PollingTime, 100);
    EXPECT_FALSE(driver.Registers().empty());

    wxTEST_DIALOG(doc->NewChannel(driver), Fill<CDlgNetWork>([](CDlgNetWork& d) {
                      EXPECT_EQ(EditText(d, IDC_NODE_NAME), "Channel_1");
                      EXPECT_EQ(EditText(d, IDC_NETWORK_IP), "192.168.1.10");  // the description's default
                      SetText(d, IDC_NETWORK_IP, "127.0.0.1");
                      SetText(d, IDC_NETWORK_PORT, "1502");
                      // 50 is accepted without a message and stored as 100, unlike a value outside
                      // the permitted range, which is refused.
                      SetText(d, IDC_CHANNEL_TIMEOUT, "50");
                  }));
    auto& line = dynamic_cast<CNetWorkChannel&>(*driver.Channels().GetAt(0));
    EXPECT_EQ(line.GetParent(), &driver);
    EXPECT_EQ(line.IP, "127.0.0.1");
    EXPECT_EQ(line.Port, 1502);
    EXPECT_EQ(line.TimeOut, 100);  // raised to the least timeout

    wxTEST_DIALOG(doc->NewDevice(line), Fill<CDlgDevice>([](CDlgDevice& d) {
                      EXPECT_EQ(EditText(d, IDC_NODE_NAME), "Device_1");
                      // Row 7 gives station 7, so this list counts from 0. The station text below
                      // is a separate field: DeviceID becomes 7 while StationID keeps "12".
                      Choose(d, IDC_DEVICE_MODBUS_ID, 7);
                      SetText(d, IDC_DEVICE_STATION_ID, "12");
                      // Exactly the upper limit for a delay; the refusal test goes one beyond it
                      // with 60001 in the write delay.
                      SetText(d, IDC_DEVICE_INTERVAL_DELAY, "60000");
                      SetText(d, IDC_DEVICE_WORD_MAX, "64");
                      Choose(d, IDC_DEVICE_FLOAT_SWAP, 3);
                  }));
    CDeviceNode& device = *line.Devices().GetAt(0);
    EXPECT_EQ(device.DeviceID, 7);
    EXPECT_EQ(device.StationID, "12");
    EXPECT_EQ(device.IntervalDelay, 60000);
    EXPECT_EQ(device.WordMaxSpan, 64);
    EXPECT_EQ(device.FloatSwap, 3);
    // Checked before the lookup, because a device without a unit and a station without a unit
    // would both give kNoUnit and compare equal. The unit belongs to the Modbus station 7, not to
    // the station text "12".
    EXPECT_NE(device.GetUnit(), kNoUnit);
    EXPECT_EQ(device.GetUnit(), doc->Model().Registry().UnitOfStation(7));

    wxTEST_DIALOG(doc->NewGroup(device), Fill<CDlgGroup>([](CDlgGroup& d) {
                      EXPECT_EQ(EditText(d, IDC_NODE_NAME), "Group_1");
                      SetText(d, IDC_NODE_NAME, "Tanks");
                  }));
    ASSERT_EQ(device.Groups().GetCount(), 1u);
    EXPECT_EQ(device.Groups().GetAt(0)->Name, "Tanks");
    EXPECT_TRUE(doc->IsModified());
}

// OK stores the entered values in the profile under the plug-in's name, and the next dialog for
// that plug-in starts from them. That is why the second device is offered "Pump" and station 3
// instead of "Device_1".
TEST_F(NodeDialogs, CreateModeOffersTheValuesLastEnteredForThePlugIn) {
    CDriverNode& driver = NewDriver("netmbap", "Field");
    CNetWorkChannel& line = NewNetwork(driver, "Line");
    NewDevice(line, "Pump", 3);
    // The next device proposes the same name and station, and OK is refused
    // until the name differs from every sibling's in any letter case.
    std::string message;
    wxTEST_DIALOG(doc->NewDevice(line), Fill<CDlgDevice>([](CDlgDevice& d) {
                      EXPECT_EQ(EditText(d, IDC_NODE_NAME), "Pump");
                      EXPECT_EQ(ChosenText(d, IDC_DEVICE_MODBUS_ID), "3");
                      SetText(d, IDC_NODE_NAME, "PUMP");
                  }),
                  ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "The name is already exist, please rename another one.");
    EXPECT_EQ(line.Devices().GetCount(), 1u);
    // Only the name has to differ: station 3 is used a second time in the same channel and
    // accepted.
    NewDevice(line, "Pump2", 3);
    EXPECT_EQ(line.Devices().GetCount(), 2u);

    // Cancel changes neither the project nor the profile.
    wxTEST_DIALOG(doc->NewDevice(line), ExpectDialog<CDlgDevice>([](CDlgDevice& d) {
                      SetText(d, IDC_NODE_NAME, "Other");
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(line.Devices().GetCount(), 2u);
    // The profile holds the name of the last accepted device. "Other" was typed later but
    // cancelled, so it must not appear here.
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "netmbap", "DeviceName", ""), "Pump2");
}

// Each refusal names its reason and leaves the project as it was.
TEST_F(NodeDialogs, RefusalsShowTheirMessageAndChangeNothing) {
    // The nodes made here are what the cases collide with: "FIELD", "line" and "TANKS" each differ
    // from an existing sibling in letter case only.
    CDriverNode& driver = NewDriver("netmbap", "Field");
    CNetWorkChannel& line = NewNetwork(driver, "Line");
    CDeviceNode& device = NewDevice(line, "Pump", 1);
    wxTEST_DIALOG(doc->NewGroup(device), Fill<CDlgGroup>([](CDlgGroup& d) { SetText(d, IDC_NODE_NAME, "Tanks"); }));
    const int tagsBefore = doc->Model().GetTagCount();

    struct Case {
        const char* what;
        std::function<void()> run;  // opens the dialog; its fill answers OK
        const char* message;
    };
    // These openers refer to the local nodes, so the cases built from them may only run within
    // this test.
    const auto newChannel = [&] { doc->NewChannel(driver); };
    const auto newDevice = [&] { doc->NewDevice(line); };
    const auto newGroup = [&] { doc->NewGroup(device); };
    // Each case breaks one rule. The driver name cases choose netframe because netmbap is already
    // used by "Field" and would be refused for that reason, while "Second" is a free name, so
    // there only the plug-in is at fault. Numbers lie just outside their range, such as 0 and
    // 65536 for a port of 1 to 65535. The inputs ending in \x01 would be valid without that last
    // character, so they show that the whole text is checked and not just its start.
    const Case cases[] = {
        {"empty driver name", DriverRefusal("netframe", ""), "Please input driver name"},
        {"driver name with a dot", DriverRefusal("netframe", "A.B"), "Name does not accept Dots!"},
        {"driver name of another case", DriverRefusal("netframe", "FIELD"),
         "The name is already exist, please rename another one."},
        {"plug-in in use", DriverRefusal("netmbap", "Second"),
         "The driver type is already exist, please select another one."},
        {"empty channel name", TextRefusal<CDlgNetWork>(newChannel, IDC_NODE_NAME, ""), "Please input channel name"},
        {"empty address", TextRefusal<CDlgNetWork>(newChannel, IDC_NETWORK_IP, ""), "Please input IP address"},
        {"channel of the same name", TextRefusal<CDlgNetWork>(newChannel, IDC_NODE_NAME, "line"),
         "The name is already exist, please rename another one."},
        {"port out of range", TextRefusal<CDlgNetWork>(newChannel, IDC_NETWORK_PORT, "65536"),
         "Please enter an integer between 1 and 65535."},
        {"port 0", TextRefusal<CDlgNetWork>(newChannel, IDC_NETWORK_PORT, "0"),
         "Please enter an integer between 1 and 65535."},
        {"address that is no IPv4 address", TextRefusal<CDlgNetWork>(newChannel, IDC_NETWORK_IP, "999.1.1.1"),
         "Please input a valid IP address, such as 192.168.1.10."},
        {"address with a pasted control character",
         TextRefusal<CDlgNetWork>(newChannel, IDC_NETWORK_IP, "127.0.0.1\x01"),
         "Please input a valid IP address, such as 192.168.1.10."},
        {"station that is no number", TextRefusal<CDlgDevice>(newDevice, IDC_DEVICE_STATION_ID, "abc"),
         "Please enter a station number between 0 and 255."},
        {"station beyond a unit", TextRefusal<CDlgDevice>(newDevice, IDC_DEVICE_STATION_ID, "256"),
         "Please enter a station number between 0 and 255."},
        {"station with a pasted control character",
         TextRefusal<CDlgDevice>(newDevice, IDC_DEVICE_STATION_ID, "1\x01"),
         "Please enter a station number between 0 and 255."},
        {"empty device name", TextRefusal<CDlgDevice>(newDevice, IDC_NODE_NAME, ""), "Please input device name"},
        {"device name with a dot", TextRefusal<CDlgDevice>(newDevice, IDC_NODE_NAME, "P.1"),
         "Name does not accept Dots!"},
        {"delay above the limit", TextRefusal<CDlgDevice>(newDevice, IDC_DEVICE_WRITE_DELAY, "60001"),
         "Please enter an integer between 0 and 60000."},
        {"span that is no number", TextRefusal<CDlgDevice>(newDevice, IDC_DEVICE_BIT_MAX, "many"),
         "Please enter an integer between 0 and 2147483647."},
        {"empty group name", TextRefusal<CDlgGroup>(newGroup, IDC_NODE_NAME, ""), "Please input group name"},
        {"group of the same name", TextRefusal<CDlgGroup>(newGroup, IDC_NODE_NAME, "TANKS"),
         "The name is already exist, please rename another one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case that shows no message could pass on the text left by the case
        // before it, as several expect the same wording.
        lastMessage.clear();
        c.run();
        EXPECT_EQ(lastMessage, c.message);
        // One node of each kind from the setup above and the same number of tags: a refused dialog
        // must not leave a half-made node behind.
        EXPECT_EQ(doc->Model().Drivers().GetCount(), 1u);
        EXPECT_EQ(driver.Channels().GetCount(), 1u);
        EXPECT_EQ(line.Devices().GetCount(), 1u);
        EXPECT_EQ(device.Groups().GetCount(), 1u);
        EXPECT_EQ(doc->Model().GetTagCount(), tagsBefore);
    }
}

// A serial port can be held by one of the project's Modbus RTU slaves or by another channel, and
// the message names the holder in both cases. Ports are stored counted from 0, so the stored value
// 1 is COM2 and 2 is COM3.
TEST_F(NodeDialogs, SerialPortsAreCheckedAgainstServersAndOtherChannels) {
    CDriverNode& driver = NewDriver("serialframe", "Bus");
    doc->Model().Servers.Rtu[1].EnablePort = 1;
    doc->Model().Servers.Rtu[1].ComPort = 1;  // COM2
    std::string message;
    // Row and stored port are the same number. The name contains the row, "Other1" or "Other2", so
    // it never clashes with a sibling and the port is the only reason to refuse.
    const auto onPort = [](int row) {
        return Fill<CDlgSerialPort>([row](CDlgSerialPort& d) {
            SetText(d, IDC_NODE_NAME, "Other" + std::to_string(row));
            Choose(d, IDC_SERIAL_PORT, row);
        });
    };
    wxTEST_DIALOG(doc->NewChannel(driver), onPort(1), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "COM2 already occupied by 'Modbus RTU Slave'");
    EXPECT_TRUE(driver.Channels().IsEmpty());

    wxTEST_DIALOG(doc->NewChannel(driver), Fill<CDlgSerialPort>([](CDlgSerialPort& d) {
                      SetText(d, IDC_NODE_NAME, "Line2");
                      Choose(d, IDC_SERIAL_PORT, 2);
                      // Some lists store the value shown and others the row. Baud row 10 becomes
                      // 115200, data bits row 0 becomes 7 and stop bits row 1 becomes 2, but
                      // parity and flow keep the rows 2 and 1 as they are.
                      Choose(d, IDC_SERIAL_BAUD, 10);
                      Choose(d, IDC_SERIAL_DATABITS, 0);
                      Choose(d, IDC_SERIAL_STOPBITS, 1);
                      Choose(d, IDC_SERIAL_PARITY, 2);
                      Choose(d, IDC_SERIAL_FLOW, 1);
                  }));
    auto& serial = dynamic_cast<CSerialPortChannel&>(*driver.Channels().GetAt(0));
    EXPECT_EQ(serial.Port, 2);
    EXPECT_EQ(serial.Baud, 115200);
    EXPECT_EQ(serial.DataBits, 7);
    EXPECT_EQ(serial.Stop, 2);
    EXPECT_EQ(serial.Parity, 2);
    EXPECT_EQ(serial.Flow, 1);

    // Another channel on COM3 is refused with the holder's full name.
    wxTEST_DIALOG(doc->NewChannel(driver), onPort(2), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "COM3 already occupied by 'Bus.Line2'");
    EXPECT_EQ(driver.Channels().GetCount(), 1u);

    // Reopened, the channel shows its values; OK keeps its own port.
    CDlgSerialPort edit(parent, *doc, serial);
    // This dialog is never shown: the test reads its controls and calls TakeValues directly. The
    // lists must find the rows that belong to the stored values, such as 115200 for the baud rate.
    EXPECT_EQ(ChosenText(edit, IDC_SERIAL_BAUD), "115200");
    EXPECT_EQ(ChosenText(edit, IDC_SERIAL_STOPBITS), "2");
    EXPECT_EQ(ChosenText(edit, IDC_SERIAL_DATABITS), "7");
    EXPECT_TRUE(edit.TakeValues());
    // A timeout outside 10 to 60000 is refused.
    SetText(edit, IDC_CHANNEL_TIMEOUT, "9");
    // 9 is one below the least value accepted. TakeValues returns false and the channel keeps its
    // timeout of 1000.
    wxTEST_DIALOG(EXPECT_FALSE(edit.TakeValues()), ExpectMessage(message, wxID_OK));
    EXPECT_EQ(message, "Please enter an integer between 10 and 60000.");
    EXPECT_EQ(serial.TimeOut, 1000);
}

TEST_F(NodeDialogs, EditModeChangesTheNodeInPlace) {
    CDriverNode& driver = NewDriver("netmbap", "Field");
    CNetWorkChannel& line = NewNetwork(driver, "Line");
    CDeviceNode& device = NewDevice(line, "Pump", 1);
    // The status tag has to exist before the station changes, so that the test can see it move
    // along.
    device.EnsureCommStatusTag();
    auto tag = std::make_unique<CTagItem>();
    tag->Name = "Level";
    tag->SetOwner(&device);
    tag->ModbusType = kModbusHoldingRegisters;
    tag->ModbusAddr = 5;
    tag->DataType = kTypeWord;
    CTagItem* level = tag.get();
    // The device takes the tag over, so the unique_ptr gives it up here. The plain pointer level
    // stays usable for the comparisons below as long as the device keeps the tag.
    CTagItem* const added[] = {tag.release()};
    device.AddTags(added);
    level->PlaceModbusAddress();
    CModbusRegistry& registry = doc->Model().Registry();
    const UnitId before = device.GetUnit();
    // Makes sure the tag is registered under the old unit first; otherwise finding it after the
    // change would not show that anything moved.
    ASSERT_EQ(registry.GetTag(before, kModbusHoldingRegisters, 5), level);

    // The driver's plug-in cannot change; its name and scan rate can.
    wxTEST_DIALOG(EXPECT_TRUE(EditNodeProperties(parent, *doc, driver)), Fill<CDlgDriver>([](CDlgDriver& d) {
                      EXPECT_FALSE(Control<wxChoice>(d, IDC_DRIVER_LIST).IsEnabled());
                      EXPECT_EQ(ChosenText(d, IDC_DRIVER_LIST), "netmbap");
                      SetText(d, IDC_NODE_NAME, "field");  // its own name in another case
                      SetText(d, IDC_DRIVER_POLLING, "250");
                  }));
    // A node's own name does not count as taken when it is edited, whereas the same name in
    // another case is refused for a new driver.
    EXPECT_EQ(driver.Name, "field");
    EXPECT_EQ(driver.PollingTime, 250);

    // A new station moves the device's registrations and its status tag along.
    wxTEST_DIALOG(EXPECT_TRUE(EditNodeProperties(parent, *doc, device)),
                  Fill<CDlgDevice>([](CDlgDevice& d) { Choose(d, IDC_DEVICE_MODBUS_ID, 4); }));
    EXPECT_EQ(device.DeviceID, 4);
    EXPECT_EQ(device.GetStatusTag()->ModbusID, 4);
    // The unit is asked for again instead of using the one noted before, since the new station can
    // bring a different unit. The same tag must be found there at the same address 5.
    EXPECT_EQ(registry.GetTag(device.GetUnit(), kModbusHoldingRegisters, 5), level);
    // No other device uses station 1, so it must be left without a unit once this one has moved to
    // station 4.
    EXPECT_EQ(registry.UnitOfStation(1), kNoUnit);

    // Cancel leaves everything.
    wxTEST_DIALOG(EXPECT_FALSE(EditNodeProperties(parent, *doc, line)), ExpectDialog<CDlgNetWork>([](CDlgNetWork& d) {
                      SetText(d, IDC_NODE_NAME, "Changed");
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(line.Name, "Line");
}

// The driver's ShowSwap decides whether the device dialog offers the byte-order lists. The first
// device is made with them shown, the second after the setting is turned off.
TEST_F(NodeDialogs, ByteOrdersFollowThePlugInsShowSwap) {
    CDriverNode& driver = NewDriver("netmbap", "Field");
    CNetWorkChannel& line = NewNetwork(driver, "Line");
    wxTEST_DIALOG(doc->NewDevice(line), Fill<CDlgDevice>([](CDlgDevice& d) {
                      EXPECT_TRUE(Control<wxChoice>(d, IDC_DEVICE_DWORD_SWAP).IsShown());
                      Choose(d, IDC_DEVICE_WORD_SWAP, 1);
                      Choose(d, IDC_DEVICE_DWORD_SWAP, 5);
                      SetText(d, IDC_NODE_NAME, "Shown");
                  }));
    EXPECT_EQ(line.Devices().FindExact("Shown")->WordSwap, 1);
    EXPECT_EQ(line.Devices().FindExact("Shown")->DWordSwap, 5);

    // Changed on the driver node itself, so it applies to the next dialog opened below this
    // driver.
    driver.Defaults.ShowSwap = 0;
    wxTEST_DIALOG(doc->NewDevice(line), Fill<CDlgDevice>([](CDlgDevice& d) {
                      EXPECT_FALSE(Control<wxChoice>(d, IDC_DEVICE_DWORD_SWAP).IsShown());
                      SetText(d, IDC_NODE_NAME, "Hidden");
                  }));
    const CDeviceNode& hidden = *line.Devices().FindExact("Hidden");
    // The device before was given 1 and 5 as its word and double-word orders. None of that may
    // pass to a device whose dialog hid the lists, as the user could not see or correct it there.
    EXPECT_EQ(hidden.WordSwap + hidden.DWordSwap + hidden.FloatSwap, 0);
}

}  // namespace
}  // namespace velmora::tool::testing
