/*
 * Builds the project XML for the gateway from plain string pieces, starts the program on it and
 * works out the register words a test should expect. Tests make their tags with DeviceTag and
 * MemoryTag, join them into a GatewayProjectText, and Xml nests them into one driver, channel and
 * device. The names P, C and D set there form the paths, such as P.C.D.T, by which scripts and
 * clients address device tags.
 */
#include "gateway_under_test.h"

#include <algorithm>

namespace velmora::testing {
namespace {

// The value goes in as it is, without escaping, so it must hold no quote, ampersand or less-than
// sign.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

}  // namespace

std::string DeviceTag(const std::string& name, int dataType, int address, int modbusAddr) {
    return "<Tag" + Attribute("ItemID", name) + Attribute("RegisterID", "3") +
           Attribute("Address", std::to_string(address)) + Attribute("DataType", std::to_string(dataType)) +
           Attribute("ModbusType", "3") + Attribute("ModbusAddr", std::to_string(modbusAddr)) +
           Attribute("Writable", "1") + "/>";
}

// Shares the holding registers of unit 1 with the tags of DeviceTag, so each tag of a project
// needs a modbusAddr of its own.
std::string MemoryTag(const std::string& name, int dataType, int modbusAddr) {
    return "<Tag" + Attribute("ItemID", name) + Attribute("DataType", std::to_string(dataType)) +
           Attribute("ModbusID", "1") + Attribute("ModbusType", "3") +
           Attribute("ModbusAddr", std::to_string(modbusAddr)) + "/>";
}

std::string GatewayProjectText::Xml() const {
    // The ItemID repeats the Name attributes of driver, channel and device below; renaming one
    // means changing it here too. Its ModbusAddr is the input StartWithGoodDevice waits on.
    const std::string status = "<Tag" + Attribute("ItemID", "$.P.C.D.CommStatus") + Attribute("DataType", "1") +
                               Attribute("ModbusID", "1") + Attribute("ModbusType", "1") +
                               Attribute("ModbusAddr", "1") + "/>";
    // deviceAttributes lands inside the start tag, so it must be whole name="value" pairs and
    // repeat none of the names already given, which XML forbids.
    const std::string device = "<Device" + Attribute("Name", "D") + Attribute("DeviceID", "1") +
                               Attribute("StationID", stationId) + Attribute("IntervalDelay", "0") +
                               Attribute("WriteDelay", "0") + " " + deviceAttributes + "><Tags>" + deviceTags + "</Tags><Groups/></Device>";
    const std::string channel = "<Channel" + Attribute("Name", "C") + Attribute("IP", "127.0.0.1") +
                                Attribute("Port", std::to_string(devicePort)) +
                                Attribute("TimeOut", std::to_string(timeOut)) + "><Devices>" + device +
                                "</Devices></Channel>";
    const std::string driver = "<Driver" + Attribute("Name", "P") + Attribute("PluginName", "netmbap") +
                               Attribute("PluginType", "1") + Attribute("PollingTime", std::to_string(pollingTime)) +
                               "><Channels>" + channel + "</Channels></Driver>";
    std::string scripts;
    if (!script.empty()) {
        scripts = "<script" + Attribute("JSName", "Copy") + Attribute("Interval", "100") +
                  Attribute("ExecuteType", "0") + "><js>" + script + "</js></script>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ" + Attribute("Version", "1") +
           Attribute("Port", std::to_string(serverPort)) + Attribute("WhichPort", "2") + " " + rootAttributes + ">" +
           driver + "<Vars>" + status + memoryTags + "</Vars><JSs>" + scripts + "</JSs></KVZ>\n";
}

::testing::AssertionResult StartWithGoodDevice(CRunTimeProcess& runtime, CModbusMaster& master,
                                               const GatewayProjectText& project) {
    constexpr int kStatusInput = 1;  // the device's status tag in unit 1
    runtime.WriteProject(project.Xml());
    if (!runtime.Start()) return ::testing::AssertionFailure() << "the program did not start\n" << runtime.Output();
    if (!master.Connect()) return ::testing::AssertionFailure() << "the master cannot connect";
    // The device's server must already be listening, since the input turns true only once the
    // gateway has reached it.
    if (!master.WaitForInput(kStatusInput, true, std::chrono::seconds(30))) {
        return ::testing::AssertionFailure() << "device D never became good\n" << runtime.Output();
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint16_t> ServedWords(uint64_t value, int count, bool littleEndian) {
    std::vector<uint16_t> words;
    // Takes the highest word first: 0x12345678 with count 2 gives 0x1234, 0x5678, and the reversal
    // below turns that into 0x5678, 0x1234. Count may be at most 4, as a shift by 64 bits is
    // undefined.
    for (int i = count - 1; i >= 0; --i) words.push_back(static_cast<uint16_t>(value >> (16 * i)));
    if (!littleEndian) std::reverse(words.begin(), words.end());
    return words;
}

}  // namespace velmora::testing
