/*
 * Stands in for a real host: actions are written down as lines of text and reported as done, and
 * the machine itself is left alone. An accepted address becomes the one adapter that ListAdapters
 * shows afterwards.
 */
#include "host/recording_host_admin.h"

#include <cstdio>
#include <fstream>

#include "host/host_network_address.h"

namespace velmora {

CRecordingHostAdmin::CRecordingHostAdmin(std::filesystem::path recordFile) : m_recordFile(std::move(recordFile)) {}

void CRecordingHostAdmin::Record(const std::string& line) {
    // The caller must hold m_lock, which is not taken here. The list is filled before the file is
    // tried, so it has the line even if the file cannot be written.
    m_actions.push_back(line);
    if (m_recordFile.empty()) return;
    // Opened for each line and closed on return, so the line is in the file before the action
    // reports success.
    std::ofstream out(m_recordFile, std::ios::app | std::ios::binary);
    out << line << '\n';
}

bool CRecordingHostAdmin::SetLocalTime(const LocalDateTime& when) {
    char text[64];
    std::snprintf(text, sizeof text, "SetLocalTime %04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day,
                  when.hour, when.minute, when.second);
    std::lock_guard guard(m_lock);
    Record(text);
    return true;
}

std::vector<NetworkAddress> CRecordingHostAdmin::ListAdapters() {
    std::lock_guard guard(m_lock);
    return {m_adapter};
}

bool CRecordingHostAdmin::SetIPAddress(const NetworkAddress& address) {
    // A refused address leaves no line and keeps the adapter as it was.
    const std::optional<HostNetworkSettings> settings = CheckHostNetworkAddress(address);
    if (!settings) return false;
    const NetworkAddress& taken = settings->address;
    std::lock_guard guard(m_lock);
    Record("SetIPAddress " + taken.ip + " " + taken.mask + (taken.gateway.empty() ? "" : " " + taken.gateway));
    m_adapter = taken;
    return true;
}

std::optional<MemoryStatus> CRecordingHostAdmin::GetMemoryStatus() {
    // Uses constants only and so needs no lock.
    return MemoryStatus{static_cast<uint32_t>(kUsedBytes * 100 / kTotalBytes), kTotalBytes, kUsedBytes};
}

bool CRecordingHostAdmin::Reboot() {
    std::lock_guard guard(m_lock);
    Record("Reboot");
    return true;
}

std::vector<std::string> CRecordingHostAdmin::Actions() const {
    std::lock_guard guard(m_lock);
    return m_actions;
}

}  // namespace velmora
