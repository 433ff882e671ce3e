/*
 * Builds the project XML that the gateway tests hand to the runtime. A test fills the tag strings
 * with MemoryTag and HoldingDeviceTag and adds its scripts, then Xml joins them with the two ports
 * into one document. Names, values and script texts are escaped where they enter the markup, so
 * tests pass them as plain text.
 */
#include "gateway_project.h"

namespace velmora::testing {

// Works one character at a time, so the ampersand of an inserted entity isn't escaped again: a<b
// becomes a&lt;b.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string MemoryTag(const std::string& name, int dataType, int modbusAddr, const std::string& value) {
    return "<Tag ItemName=\"" + XmlEscape(name) + "\" ItemID=\"" + XmlEscape(name) + "\" DataType=\"" +
           std::to_string(dataType) + "\" Value=\"" + XmlEscape(value) +
           "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(modbusAddr) + "\"/>";
}

// The tag's own ModbusAddr is the polled address plus 200: address 11 gives 211. Memory tags must
// stay clear of that range; the tests keep theirs at 20 and below.
std::string HoldingDeviceTag(const std::string& name, int dataType, int address) {
    return "<Tag ItemID=\"" + XmlEscape(name) + "\" RegisterID=\"3\" Address=\"" + std::to_string(address) +
           "\" EnableSubAddr=\"0\" SubAddress=\"0\" DataType=\"" + std::to_string(dataType) +
           "\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(200 + address) + "\" Writable=\"1\"/>";
}

// deviceTags and memoryTags go in as they are, because they already hold finished Tag elements.
std::string GatewayProject::Xml() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" +
                      std::to_string(serverPort) +
                      "\" WhichPort=\"2\" ResetValue=\"0\" LittleEndian=\"0\" Float2Long=\"0\">"
                      "<Driver ID=\"1\" Name=\"Plc\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"50\">"
                      "<Channels><Channel ID=\"2\" Name=\"Line\" IP=\"127.0.0.1\" Port=\"" +
                      std::to_string(plcPort) +
                      "\" TimeOut=\"1000\"><Devices><Device ID=\"3\" Name=\"Unit1\" AI=\"20\" AO=\"300\" BI=\"20\" "
                      "BO=\"20\" DeviceID=\"1\" StationID=\"1\" IntervalDelay=\"0\" WriteDelay=\"0\" WordSwap=\"0\" "
                      "DWordSwap=\"7\" FloatSwap=\"7\"><Tags>" +
                      deviceTags + "</Tags><Groups/></Device></Devices></Channel></Channels></Driver><Vars>" +
                      memoryTags + "</Vars><JSs>";
    // Raised before use, so the scripts are named Script1, Script2 and so on, in the order of the
    // vector.
    int index = 0;
    for (const ScriptSpec& script : scripts) {
        xml += "<script JSName=\"Script" + std::to_string(++index) + "\" Interval=\"" +
               std::to_string(script.interval) + "\" ExecuteType=\"" + std::to_string(script.kind) +
               "\" TagName=\"" + XmlEscape(script.tagName) + "\" AtTime=\"" + XmlEscape(script.atTime) +
               "\" Description=\"\"><js>" + XmlEscape(script.js) + "</js></script>";
    }
    return xml + "</JSs></KVZ>";
}

}  // namespace velmora::testing
