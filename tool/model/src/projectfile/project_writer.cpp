// The project file written from the model.
#include "common/file_ops.h"
#include "common/xml_document.h"
#include "nodes/project_model.h"
#include "projectfile/project_file.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// Three raw bytes that go before the declaration. ProjectText leaves them out because its text is
// also sent on its own.
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// The suffix is appended to each attribute name: "" gives BaudRate, "2" gives BaudRate2.
// ReadRtuServer builds the same names, so both sides must change together.
void WriteRtuServer(CXmlDocument& doc, const CRtuServerSettings& server, const std::string& suffix) {
    doc.SetAttribute("EnablePort" + suffix, server.EnablePort);
    doc.SetAttribute("ComPort" + suffix, server.ComPort);
    doc.SetAttribute("BaudRate" + suffix, server.BaudRate);
    doc.SetAttribute("DataBits" + suffix, server.DataBits);
    doc.SetAttribute("StopBits" + suffix, server.StopBits);
    doc.SetAttribute("Paritybits" + suffix, server.Paritybits);
}

void WriteRoot(CXmlDocument& doc, const CProjectModel& model) {
    const CProjectSettings& settings = model.Settings;
    const CServerSettings& servers = model.Servers;
    doc.AddElement("KVZ");
    // The constant is written, not settings.Version: a project read with version 0 is saved as 1,
    // while the model keeps its 0.
    doc.SetAttribute("Version", kProjectFileVersion);
    doc.SetAttribute("GatewayIP", settings.GatewayIP);
    doc.SetAttribute("ShowASCII", settings.ShowASCII);
    doc.SetAttribute("UpdateInterval", settings.UpdateInterval);
    doc.SetAttribute("SaveHistory", settings.SaveHistory);
    doc.SetAttribute("MultiDev", 1);
    doc.SetAttribute("Port", servers.Port);
    WriteRtuServer(doc, servers.Rtu[0], "");
    WriteRtuServer(doc, servers.Rtu[1], "2");
    WriteRtuServer(doc, servers.Rtu[2], "3");
    doc.SetAttribute("WhichPort", servers.WhichPort);
    doc.SetAttribute("ResetValue", settings.ResetValue);
    doc.SetAttribute("LittleEndian", settings.LittleEndian);
    doc.SetAttribute("Float2Long", settings.Float2Long);
}

// Dereferences the status tag without a test, so EnsureCommStatusTag must have run on the device
// first.
void WriteStatusTag(CXmlDocument& doc, const CDeviceNode& device) {
    const CTagItem& tag = *device.GetStatusTag();
    doc.AddElement("Tag");
    doc.SetAttribute("ID", tag.Id());
    doc.SetAttribute("ItemName", tag.Name);
    // The reader splits this at the dots and finds the device by parts 1 to 3, driver, channel and
    // device; a name without five parts would come back as an internal variable.
    doc.SetAttribute("ItemID", tag.Name);
    doc.SetAttribute("DataType", kTypeBoolean);
    doc.SetAttribute("Value", "");
    // Taken from the device, not from the tag, so the file follows the device's current number.
    doc.SetAttribute("ModbusID", device.DeviceID);
    doc.SetAttribute("ModbusType", tag.ModbusType);
    doc.SetAttribute("ModbusAddr", tag.ModbusAddr);
    doc.SetAttribute("Writable", 0);
    doc.SetAttribute("Digital", tag.Digital);
    doc.SetAttribute("Description", tag.Description);
}

}  // namespace

void SaveProjectXml(CProjectModel& model, CXmlDocument& doc) {
    model.ForEachDevice([](CDeviceNode& device) { device.EnsureCommStatusTag(); });
    // Empties the document first, so that saving into one already filled does not add a second
    // root.
    doc.SetText({});
    WriteRoot(doc, model);
    doc.IntoElement();
    for (CDriverNode* driver : model.Drivers()) {
        doc.AddElement("Driver");
        driver->SaveXml(doc);
    }
    // Drivers come before Vars because the reader attaches each status tag to a device that must
    // already exist.
    doc.AddElement("Vars");
    doc.IntoElement();
    model.ForEachDevice([&doc](const CDeviceNode& device) { WriteStatusTag(doc, device); });
    for (CTagItem* variable : model.Variables().Tags()) variable->SaveVariableXml(doc);
    // Leaves Vars, so that the scripts are written beside it under the root, where the reader
    // looks for them.
    doc.OutOfElement();
    model.Scripts().SaveXml(doc);
    doc.OutOfElement();
}

// The model is not const here because a save may first give devices their status tags.
std::string ProjectText(CProjectModel& model) {
    CXmlDocument doc;
    SaveProjectXml(model, doc);
    return kProjectDeclaration + doc.GetIndentedText();
}

std::string ProjectFileBytes(CProjectModel& model) { return kUtf8Mark + ProjectText(model); }

bool SaveProjectFile(CProjectModel& model, const std::filesystem::path& path, std::string& error) {
    // The full byte string is built before the file is touched; error is set on failure alone.
    if (WriteFileAtomically(path, ProjectFileBytes(model))) return true;
    error = "cannot write " + path.string();
    return false;
}

}  // namespace velmora::tool
