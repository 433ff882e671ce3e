/*
 * Writes a project whose driver polls the runtime's own Modbus server, starts the runtime on it
 * and talks to its web server over SOAP. A value written to Counter's register is served by the
 * runtime, polled back by the driver into the device tags and then read through XML-DA, so one
 * write exercises the whole path. Launch has to succeed before any other helper is used, because
 * it sets the two ports they connect to. The free functions at the end only put together XML text
 * and insert their arguments unescaped, so callers pass text that is already valid there.
 */
#include "xml_da_runtime.h"

#include <sys/wait.h>

#include <cstdlib>

namespace velmora::testing {
namespace {

// The address is the register the driver polls, so several tags may share one, as Echo, Scaled and
// Bit share register 1; modbusAddr is different for each tag. The extra text goes in as attributes
// and children as nested elements; without children the tag closes itself.
std::string DeviceTag(const std::string& name, int address, int modbusAddr, const std::string& extra = "",
                      const std::string& children = "") {
    return "<Tag ItemID=\"" + name + "\" RegisterID=\"3\" RegisterName=\"Holding Register\" Address=\"" +
           std::to_string(address) + "\" DataType=\"2\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(modbusAddr) +
           "\" Writable=\"1\" Digital=\"0\" Description=\"" + name + " of the loop\" SaveToHistory=\"0\" " + extra +
           (children.empty() ? "/>" : ">" + children + "</Tag>");
}

// One netmbap driver reading the runtime's own Modbus server (unit 1): its
// device tags read holding registers 1 and 21-31, where the memory tags
// Counter (1), Setpoint (2) and Ölstand° (3) are served. A memory tag's
// registers hold its value from the start, its initial value included.
std::string LoopbackProject(int modbusPort) {
    // Goes in twice, as the port of the runtime's server and as the one the channel connects to.
    // The loop closes only while both are the same.
    const std::string port = std::to_string(modbusPort);
    const std::string tags =
        DeviceTag("Echo", 1, 201) +
        DeviceTag("Scaled", 1, 202, "EnableScaling=\"1\"",
                  "<Conversion Bias=\"0\" MinRawRange=\"0\" MaxRawRange=\"1000\" MinEngRange=\"0\" MaxEngRange=\"100\"/>") +
        DeviceTag("Bit", 1, 203, "EnableSubAddr=\"1\" SubAddress=\"1\"") + DeviceTag("Tank1", 21, 204) +
        DeviceTag("Tank2", 22, 205) + DeviceTag("Flow", 23, 206);
    // The memory tags take registers 1 to 4 and 11 and the device tags 201 to 207, so no two of
    // them start at the same address. A new tag needs a free one.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<KVZ Version=\"1\" ShowASCII=\"0\" UpdateInterval=\"0\" SaveHistory=\"0\" Port=\"" + port +
           "\" EnablePort=\"0\" WhichPort=\"2\" ResetValue=\"0\" LittleEndian=\"0\" Float2Long=\"0\">"
           "<Driver ID=\"1\" Name=\"Loopback\" PluginName=\"netmbap\" PluginType=\"1\" PollingTime=\"100\"><Channels>"
           "<Channel ID=\"2\" Name=\"Channel_1\" IP=\"127.0.0.1\" Port=\"" + port + "\" TimeOut=\"1000\"><Devices>"
           "<Device ID=\"3\" Name=\"Gateway\" AI=\"20\" AO=\"300\" BI=\"20\" BO=\"20\" DeviceID=\"1\" StationID=\"1\" "
           "IntervalDelay=\"40\" WriteDelay=\"25\" WordSwap=\"0\" DWordSwap=\"7\" FloatSwap=\"7\" WordAdjacentSpan=\"2\" "
           "WordMaxSpan=\"32\" BitAdjacentSpan=\"2\" BitMaxSpan=\"64\"><Tags>" + tags + "</Tags><Groups>"
           "<Group ID=\"9\" Name=\"Pumps\"><Tags>" + DeviceTag("Speed", 31, 207) + "</Tags></Group>"
           "</Groups></Device></Devices></Channel></Channels></Driver><Vars>"
           "<Tag ItemName=\"" + std::string(kStatusTag) + "\" ItemID=\"" + kStatusTag +
           "\" DataType=\"1\" Value=\"\" ModbusID=\"1\" ModbusType=\"1\" ModbusAddr=\"1\" Writable=\"0\" Digital=\"1\" "
           "Description=\"Device Communication Status\"/>" +
           MemoryTag("Counter", 2, "7", 1) + MemoryTag("Setpoint", 2, "5", 2) + MemoryTag(kOilLevel, 2, "9", 3) + MemoryTag(kPrefixedName, 2, "4", 4) +
           MemoryTag("Temperature", 6, "21.5", 11) + "</Vars><JSs/></KVZ>";
}

}  // namespace

void XmlDaRunTimeTest::Launch(int webPort) {
    // Picked first, because the project text written next contains it. A failed ASSERT further
    // down only leaves this function, with m_webPort still 0 on a first launch.
    m_modbusPort = PickFreePort();
    m_runtime.WriteProject(ProjectXml(m_modbusPort));
    m_runtime.SetRunTimeSetting("WebServer", "Port", std::to_string(webPort));
    m_runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    ASSERT_TRUE(m_runtime.Start(kWebListeningLine)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    // Skips to the digits behind the text: for "Web server listening on port 8081" the position
    // found plus the text's length points at "8081", and atoi stops at the first character that is
    // no digit. It needs the line to be in the output, hence its place after the check of Start.
    m_webPort = std::atoi(output.c_str() + output.find(kWebListeningLine) + std::string(kWebListeningLine).size());
    ASSERT_GT(m_webPort, 0) << output;
}

// Launch calls this from SetUp and not from a constructor, so an override in a derived fixture is
// the one that runs.
std::string XmlDaRunTimeTest::ProjectXml(int modbusPort) const { return LoopbackProject(modbusPort); }

void XmlDaRunTimeTest::TearDown() {
    // Nothing to check when the start failed or the test has already ended the program itself.
    if (!m_runtime.IsRunning()) return;
    const int status = m_runtime.Terminate();
    // The -1 is ruled out first, because the wait macros make sense only for a real wait status.
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_runtime.Output();
    // A sanitizer report need not change the exit status, as UBSan carries on by default, so the
    // output is searched as well.
    EXPECT_EQ(m_runtime.Output().find("Sanitizer"), std::string::npos) << m_runtime.Output();
}

// The method only sets the SOAPAction header; the operation's element has to be in inner, and both
// must name the same operation.
HttpReply XmlDaRunTimeTest::Soap(const std::string& method, const std::string& inner,
                                 const std::string& extraHeaders) const {
    return www::test::RawExchange(
        m_webPort, www::test::PostRequest("/soap", www::test::Envelope(inner),
                                          www::test::SoapActionHeader(method) + extraHeaders));
}

// Never returns null, even after a failed parse, so callers may dereference the result at once.
// Nodes are handles into the document and must not outlive it.
std::unique_ptr<pugi::xml_document> XmlDaRunTimeTest::Xml(const HttpReply& reply) {
    auto document = std::make_unique<pugi::xml_document>();
    EXPECT_TRUE(document->load_string(reply.body.c_str())) << reply.raw;
    return document;
}

// The returned node points into holder, so the caller owns the document and keeps it for as long
// as the node is used.
pugi::xml_node XmlDaRunTimeTest::ReadOne(const std::string& name, pugi::xml_document& holder) const {
    const HttpReply reply = Soap("Read", ReadRequest(ItemXml(name), "ReturnItemName=\"true\" ReturnItemTime=\"true\""));
    // The parse result is not checked here, unlike in Xml: an unusable reply then reads as no
    // match, and WaitForValue can try again.
    holder.load_string(reply.body.c_str());
    return holder.select_node("//RItemList/Items").node();
}

std::string XmlDaRunTimeTest::ReadValue(const std::string& name) const {
    pugi::xml_document holder;
    return ReadOne(name, holder).child_value("Value");
}

bool XmlDaRunTimeTest::WaitForValue(const std::string& name, const std::string& value,
                                    std::chrono::milliseconds timeout) const {
    return WaitUntil(
        [&] {
            pugi::xml_document holder;
            const pugi::xml_node item = ReadOne(name, holder);
            // The value is compared as text, so "7" and "7.0" differ. The quality is wrapped in a
            // string because comparing two char pointers would compare addresses; a missing
            // Quality reads as "" and keeps the wait going.
            return item.child_value("Value") == value &&
                   std::string(item.child("Quality").attribute("QualityField").value()) == "good";
        },
        timeout);
}

bool XmlDaRunTimeTest::PrimeLoop(uint16_t value) const {
    CModbusMaster master(m_modbusPort);
    // Each step runs only if the one before it succeeded. If Echo already shows the value, the
    // wait ends at once, so a caller who wants to see a fresh round trip passes a value different
    // from the last.
    return master.Connect() && master.WriteRegister(1, value) && WaitForValue(kEcho, std::to_string(value));
}

// The options are attribute text, not elements: ReturnItemName="true" ends up inside the Options
// tag.
std::string ReadRequest(const std::string& itemsXml, const std::string& optionsXml) {
    return "<Read><Options " + optionsXml + "/><ItemList>" + itemsXml + "</ItemList></Read>";
}

std::string MemoryTag(const std::string& name, int type, const std::string& value, int modbusAddr, int writable) {
    return "<Tag ItemName=\"" + name + "\" ItemID=\"" + name + "\" DataType=\"" + std::to_string(type) +
           "\" Value=\"" + value + "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(modbusAddr) +
           "\" Writable=\"" + std::to_string(writable) + "\" Digital=\"0\" Description=\"memory " + name + "\"/>";
}

// The xsi and xsd prefixes are not declared here, so the envelope around the request has to
// declare them.
std::string WriteRequest(const std::string& name, const std::string& value) {
    return "<Write><Options ReturnItemName=\"true\"/><ItemList><Items ItemName=\"" + name +
           "\"><Value xsi:type=\"xsd:unsignedShort\">" + value + "</Value></Items></ItemList></Write>";
}

std::string ItemXml(const std::string& name, const std::string& clientHandle) {
    // An empty handle leaves the attribute out instead of sending it empty.
    return "<Items ItemName=\"" + name + "\"" +
           (clientHandle.empty() ? std::string() : " ClientItemHandle=\"" + clientHandle + "\"") + "/>";
}

}  // namespace velmora::testing
