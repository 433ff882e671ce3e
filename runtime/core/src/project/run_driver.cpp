/*
 * Loads a driver from the project XML: first its plug-in library, then the channels of the kind
 * its plug-in type calls for. A library that fails to load is logged, but the channels and
 * everything below them are still built.
 */
#include "project/run_driver.h"

#include "common/file_ops.h"
#include "common/run_log.h"
#include "common/xml_attributes.h"
#include "common/xml_document.h"
#include "project/run_channel.h"
#include "project/run_context.h"

namespace velmora {
namespace {

constexpr int kNetworkChannels = 1;
constexpr int kSerialChannels = 2;

std::unique_ptr<CRunChannel> NewChannel(int pluginType, CRunContext& context, CRunDriver& driver) {
    if (pluginType == kNetworkChannels) return std::make_unique<CRunNetChannel>(context, driver);
    if (pluginType == kSerialChannels) return std::make_unique<CRunSerialChannel>(context, driver);
    return nullptr;
}

}  // namespace

std::optional<std::filesystem::path> PluginLibraryPath(const std::string& pluginName) {
    if (pluginName.find('/') != std::string::npos || pluginName.find('\\') != std::string::npos ||
        pluginName.find("..") != std::string::npos) {
        return std::nullopt;
    }
    // The name "Abc" gives Plugin/Abc.so below the program folder.
    return ProgramFolder() / "Plugin" / (pluginName + ".so");
}

CRunDriver::CRunDriver(CRunContext& context) : CRunNode(context, nullptr) {}

CRunDriver::~CRunDriver() {
    // The channels must go before the plug-in: deleting it unloads the library, while a dying tag
    // that still holds a plug-in handle has to be removed through it.
    DestroyChildren();
    m_plugin.reset();
}

CRunChannel& CRunDriver::Channel(int index) const { return static_cast<CRunChannel&>(Child(index)); }

bool CRunDriver::LoadXml(CXmlDocument& doc) {
    m_name = doc.GetAttribute("Name");
    m_pluginName = doc.GetAttribute("PluginName");
    LoadPlugin();
    // Must be read before LoadChannels, because NewChannel picks the channel class by it.
    m_pluginType = ReadIntAttribute(doc, "PluginType");
    m_pollingTime = ReadIntAttribute(doc, "PollingTime");
    doc.IntoElement();
    LoadChannels(doc);
    doc.OutOfElement();
    return true;
}

void CRunDriver::LoadPlugin() {
    const std::optional<std::filesystem::path> library = PluginLibraryPath(m_pluginName);
    DriverPluginLoad load;
    // A refused name skips the loader, leaving no plug-in object and the loaded flag false.
    if (library) load = Context().LoadPlugin(*library);
    // The object is kept even when loading failed, so a non-null Plugin() does not mean a loaded
    // one; PluginLoaded() tells that.
    m_plugin = std::move(load.plugin);
    m_pluginLoaded = load.loaded;
    const std::string shown = library ? library->string() : m_pluginName;
    if (m_pluginLoaded) {
        LogRunEvent(kLogInfo, "Succeed to Load  '" + shown + "'!");
    } else {
        LogRunEvent(kLogError, "Failed to Load  '" + shown + "'!");
    }
}

void CRunDriver::LoadChannels(CXmlDocument& doc) {
    if (!doc.FindElement("Channels")) return;
    doc.IntoElement();
    while (doc.FindElement("Channel")) {
        std::unique_ptr<CRunChannel> channel = NewChannel(m_pluginType, Context(), *this);
        // The type belongs to the driver, not to the channel, so an unknown type skips every
        // channel and leaves the driver without children.
        if (!channel) continue;
        channel->LoadXml(doc);
        AppendChild(std::move(channel));
    }
    doc.OutOfElement();
}

}  // namespace velmora
