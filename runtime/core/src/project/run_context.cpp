/*
 * Forwards to the functions installed in the context, with a fallback for each one not set: the
 * system clock, no notification, or a load result without a plug-in.
 */
#include "project/run_context.h"

namespace velmora {

std::chrono::system_clock::time_point CRunContext::Now() const {
    return m_clock ? m_clock() : std::chrono::system_clock::now();
}

void CRunContext::NotifyTagChanged(const std::string& name) const {
    if (m_tagChanged) m_tagChanged(name);
}

DriverPluginLoad CRunContext::LoadPlugin(const std::filesystem::path& library) const {
    if (!m_pluginLoader) return {};
    return m_pluginLoader(library);
}

}  // namespace velmora
