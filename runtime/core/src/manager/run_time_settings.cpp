/*
 * Fills the project settings from the root element's attributes and turns stored indexes into
 * serial line values. Server 1 is read first, because servers 2 and 3 borrow its line parameters
 * where they have none of their own. Port names and baud rates are worked out when asked for, not
 * stored.
 */
#include "manager/run_time_settings.h"

#include "common/number_text.h"
#include "common/xml_document.h"
#include "driver/driver_host.h"

namespace velmora {
namespace {

int ReadInt(const CXmlDocument& doc, const char* name) {
    return static_cast<int>(TextToInteger(doc.GetAttribute(name)));
}

// Missing or empty: server 1's value.
int ReadIntOr(const CXmlDocument& doc, const std::string& name, int fallback) {
    const std::string text = doc.GetAttribute(name);
    // Only an empty text falls back. DataBits2 = "0" is a value, so server 2 gets seven bits even
    // when server 1 uses eight.
    return text.empty() ? fallback : static_cast<int>(TextToInteger(text));
}

}  // namespace

uint32_t BaudRateFromIndex(int index) {
    static constexpr uint32_t kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
    // Index 5 gives 9600 and 10 gives 115200; -1 and 11 fall outside and give 9600.
    return index >= 0 && index < static_cast<int>(std::size(kRates)) ? kRates[index] : 9600;
}

uint32_t SerialServerSettings::Baud() const { return BaudRateFromIndex(BaudRate); }

std::string SerialServerSettings::PortName() const { return SerialPortName(ComPort); }

// Assigns each field, so the defaults in the header do not survive a load, even for attributes
// that are missing.
void RunTimeSettings::LoadRoot(const CXmlDocument& doc) {
    Version = ReadInt(doc, "Version");
    ShowASCII = ReadInt(doc, "ShowASCII");
    UpdateInterval = ReadInt(doc, "UpdateInterval");
    SaveHistory = ReadInt(doc, "SaveHistory");
    Port = ReadInt(doc, "Port");
    SerialServerSettings& first = Servers[0];
    first.EnablePort = ReadInt(doc, "EnablePort");
    first.ComPort = ReadInt(doc, "ComPort");
    first.BaudRate = ReadInt(doc, "BaudRate");
    first.DataBits = ReadInt(doc, "DataBits");
    first.StopBits = ReadInt(doc, "StopBits");
    first.Paritybits = ReadInt(doc, "Paritybits");
    for (int n = 2; n <= 3; ++n) {
        const std::string suffix = std::to_string(n);
        SerialServerSettings& server = Servers[n - 1];
        // The enable flag and the port have no fallback: a server borrowing server 1's port would
        // compete with it for the same line.
        server.EnablePort = ReadInt(doc, ("EnablePort" + suffix).c_str());
        server.ComPort = ReadInt(doc, ("ComPort" + suffix).c_str());
        server.BaudRate = ReadIntOr(doc, "BaudRate" + suffix, first.BaudRate);
        server.DataBits = ReadIntOr(doc, "DataBits" + suffix, first.DataBits);
        server.StopBits = ReadIntOr(doc, "StopBits" + suffix, first.StopBits);
        server.Paritybits = ReadIntOr(doc, "Paritybits" + suffix, first.Paritybits);
    }
    WhichPort = ReadInt(doc, "WhichPort");
    ResetValue = ReadInt(doc, "ResetValue");
    LittleEndian = ReadInt(doc, "LittleEndian");
    Float2Long = ReadInt(doc, "Float2Long");
}

}  // namespace velmora
