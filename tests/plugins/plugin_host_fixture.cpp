/*
 * Ties one loaded plug-in to its peer and to the event log, and turns null handles into exceptions
 * so that a test stops at the call that failed.
 */
#include "plugin_host_fixture.h"

#include <stdexcept>

namespace plugin_test {

// The peer is started before the library is loaded, as it is an argument of the other constructor.
CHostedPlugin::CHostedPlugin(const PluginCase& pluginCase) : CHostedPlugin(pluginCase, StartPeer(pluginCase)) {}

CHostedPlugin::CHostedPlugin(const PluginCase& pluginCase, std::unique_ptr<ITestPeer> peer)
    : m_case(pluginCase), m_plugin(std::make_unique<CPluginLibrary>(pluginCase.name)), m_peer(std::move(peer)) {
    if (m_plugin->EnableTagReadNotify(&CEventLog::OnTagRead) != 1 ||
        m_plugin->EnableDeviceStatusNotify(&CEventLog::OnSent, &CEventLog::OnReceived) != 1 ||
        m_plugin->EnableCommStatusNotify(&CEventLog::OnPolled) != 1 ||
        m_plugin->EnableLogNotify(&CEventLog::OnLog) != 1)
        throw std::runtime_error("callbacks refused");
}

CHostedPlugin::~CHostedPlugin() {
    // A test may have stopped the plug-in already, so the result is ignored.
    m_plugin->DOStop();
    for (void* channel : m_channels) m_plugin->RemoveChannel(channel);
    // Reset by hand because members are destroyed in reverse order, which would end the peer while
    // the plug-in is still loaded.
    m_plugin.reset();
    m_peer.reset();
}

void* CHostedPlugin::Channel(int timeoutMs) {
    void* channel = OpenChannel(*m_plugin, m_case, *m_peer, timeoutMs);
    if (!channel) throw std::runtime_error("no channel");
    m_channels.push_back(channel);
    return channel;
}

void* CHostedPlugin::Device(void* channel, const void* user, int readDelayMs, int writeDelayMs) {
    // The exports take a plain void pointer; tests recognise the device's events by this same
    // address.
    void* device = m_plugin->AddDevice(channel, kPeerUnit, readDelayMs, writeDelayMs, const_cast<void*>(user));
    if (!device) throw std::runtime_error("no device");
    return device;
}

void* CHostedPlugin::Tag(void* device, int area, const char* address, int dataType, const void* user) {
    void* tag = m_plugin->AddTag(device, area, address, dataType, const_cast<void*>(user));
    if (!tag) throw std::runtime_error(std::string("no tag at ") + address);
    return tag;
}

}  // namespace plugin_test
