/*
 * Turns a plug-in's XML description into channel defaults, device defaults and register kinds.
 * ReadProtocolDescription checks the name, loads the file from the protocol folder and picks the
 * network or serial reader by the DriverType of the PLC element. The device defaults then come
 * from the attributes of Regs, and the register kinds from its Reg children. The folder is shared
 * state behind a lock, used by both the listing and the reading.
 */
#include "protocol/protocol_description.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <system_error>

#include "common/ascii_case.h"
#include "common/file_ops.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"

namespace velmora::tool {
namespace {

// The position is the stored value: 9600 is at index 5, the default BaudIndex. Inserting a rate in
// the middle would shift the meaning of saved indexes.
constexpr std::array<int, 11> kBaudRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};
constexpr std::size_t kMaxTitleBytes = 255;

// Guards g_folder; take it for each access to the path.
std::mutex g_folderLock;
std::filesystem::path g_folder;

void ReadNetworkDefaults(const CXmlDocument& doc, CProtocolDefaults& defaults) {
    defaults.IP = doc.GetAttribute("IP");
    defaults.Port = ReadIntAttribute(doc, "Port");
    defaults.TimeOut = ReadIntAttribute(doc, "TimeOuts");
}

// Converts line values to list indexes: 19200 becomes BaudIndex 6. A rate outside the table, or
// data bits other than 7 and 8, leaves the caller's index as it was.
void ReadSerialDefaults(const CXmlDocument& doc, CProtocolDefaults& defaults) {
    const int baud = ReadIntAttribute(doc, "BaudRate");
    const auto rate = std::ranges::find(kBaudRates, baud);
    if (rate != kBaudRates.end()) defaults.BaudIndex = static_cast<int>(rate - kBaudRates.begin());
    const int dataBits = ReadIntAttribute(doc, "DataBit");
    if (dataBits == 7) defaults.DataBitsIndex = 0;
    if (dataBits == 8) defaults.DataBitsIndex = 1;
    // Zero gives index 0 and every other value gives 1, so 1 and 2 end up the same.
    defaults.StopIndex = ReadIntAttribute(doc, "StopBit") == 0 ? 0 : 1;
    defaults.Parity = ReadIntAttribute(doc, "Parity");
    defaults.Flow = ReadIntAttribute(doc, "FlowCtrl");
    defaults.TimeOut = ReadIntAttribute(doc, "TimeOuts");
}

void ReadDeviceDefaults(const CXmlDocument& doc, CProtocolDefaults& defaults) {
    defaults.StationID = doc.GetAttribute("StationID");
    ParseTrueText(doc.GetAttribute("ShowSwap"), defaults.ShowSwap);
    defaults.IntervalDelay = ReadIntAttribute(doc, "IntervalDelay");
    defaults.WriteDelay = ReadIntAttribute(doc, "WriteDelay");
    // The attribute names must match the description files letter for letter, "Analaog" included.
    defaults.WordAdjacentSpan = ReadIntAttribute(doc, "AnalaogAdjacent");
    defaults.WordMaxSpan = ReadIntAttribute(doc, "AnalaogMax");
    defaults.BitAdjacentSpan = ReadIntAttribute(doc, "BinaryAdjacent");
    defaults.BitMaxSpan = ReadIntAttribute(doc, "BinaryMax");
}

CRegisterDef ReadRegister(const CXmlDocument& doc) {
    CRegisterDef definition;
    definition.RegName = doc.GetAttribute("RegName");
    definition.RegID = ReadIntAttribute(doc, "RegID");
    ParseTrueText(doc.GetAttribute("IsDigital"), definition.IsDigital);
    ParseTrueText(doc.GetAttribute("Writable"), definition.Writable);
    definition.Description = doc.GetAttribute("Description");
    return definition;
}

}  // namespace

// The flag is overwritten even for empty text, so an earlier value does not survive; the result
// tells empty text from a plain "no".
bool ParseTrueText(std::string_view text, int& flag) {
    flag = !text.empty() && EqualsIgnoreCase(text, "TRUE") ? 1 : 0;
    return !text.empty();
}

bool IsPlainFileTitle(std::string_view name) {
    if (name.empty() || name.size() > kMaxTitleBytes || name == "." || name.find("..") != std::string_view::npos)
        return false;
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would
    // otherwise be negative and count as control characters.
    return std::ranges::none_of(name, [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
}

// Returns a copy made under the lock, so a later SetProtocolFolder cannot change a path already in
// use.
std::filesystem::path GetProtocolFolder() {
    std::lock_guard lock(g_folderLock);
    return g_folder.empty() ? ProgramFolder() / "Protocol" : g_folder;
}

void SetProtocolFolder(std::filesystem::path folder) {
    std::lock_guard lock(g_folderLock);
    g_folder = std::move(folder);
}

std::vector<std::string> ListProtocolNames() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(GetProtocolFolder(), error)) {
        const std::filesystem::path& file = entry.path();
        // The extension is compared by case, so "a.XML" is not listed. The stem is the name that
        // ReadProtocolDescription takes.
        if (entry.is_regular_file(error) && file.extension() == ".xml") names.push_back(file.stem().string());
    }
    std::ranges::sort(names);
    return names;
}

void ReadProtocolDescription(std::string_view pluginName, int& pluginType, CProtocolDefaults& defaults,
                             std::vector<CRegisterDef>& registers) {
    // Cleared before the first early return, so a refused name or missing file does not leave
    // another plug-in's registers behind.
    registers.clear();
    if (!IsPlainFileTitle(pluginName)) return;
    CXmlDocument doc;
    if (!doc.LoadFile(GetProtocolFolder() / (std::string(pluginName) + ".xml"))) return;
    doc.ResetPosition();
    if (!doc.FindElement("PLC")) return;
    const std::string driverType = doc.GetAttribute("DriverType");
    // An unrecognised DriverType leaves pluginType and the channel defaults alone, but the
    // registers are still read.
    if (EqualsIgnoreCase(driverType, "NetWork")) {
        pluginType = kPluginNetwork;
        ReadNetworkDefaults(doc, defaults);
    } else if (EqualsIgnoreCase(driverType, "SerialPort")) {
        pluginType = kPluginSerial;
        ReadSerialDefaults(doc, defaults);
    }
    doc.IntoElement();
    if (doc.FindElement("Regs")) {
        // These are attributes of Regs itself, so they are read before stepping into its children.
        ReadDeviceDefaults(doc, defaults);
        doc.IntoElement();
        while (doc.FindElement("Reg")) registers.push_back(ReadRegister(doc));
        doc.OutOfElement();
    }
    doc.OutOfElement();
}

}  // namespace velmora::tool
