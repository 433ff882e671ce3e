/*
 * Builds project files as text and gives each test its own profile folder, port and log capture
 * around one runtime manager. The XML helpers nest: tags go into a device, devices into a channel,
 * channels into a driver, and drivers, variables and scripts into the root. Load() writes that
 * text to disk, names the file in the profile and passes its path to the manager. Log lines arrive
 * through a sink that shares a mutex with the readers. The order in TearDown() matters because the
 * sink and the plug-ins are in use until the manager is gone.
 */
#include "manager_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/profile_store.h"
#include "common/run_log.h"
#include "host/host_admin.h"

namespace velmora::test {

// An empty address is derived from the Modbus address: 40000 + 2 gives "40002".
std::string TagXml(const std::string& name, int dataType, int modbusAddr, const std::string& address) {
    const std::string text = address.empty() ? std::to_string(40000 + modbusAddr) : address;
    return "<Tag ItemID=\"" + name + "\" RegisterID=\"3\" Address=\"" + text + "\" DataType=\"" +
           std::to_string(dataType) + "\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(modbusAddr) + "\"/>";
}

// The one id serves as both DeviceID and StationID.
std::string DeviceXml(const std::string& name, int deviceId, const std::string& tags) {
    return "<Device Name=\"" + name + "\" DeviceID=\"" + std::to_string(deviceId) + "\" StationID=\"" +
           std::to_string(deviceId) + "\"><Tags>" + tags + "</Tags><Groups/></Device>";
}

std::string ChannelXml(const std::string& ip, const std::string& devices) {
    return "<Channel Name=\"C\" IP=\"" + ip + "\" Port=\"502\" TimeOut=\"100\"><Devices>" + devices +
           "</Devices></Channel>";
}

std::string DriverXml(const std::string& name, const std::string& plugin, int pollingTime,
                      const std::string& channels) {
    return "<Driver Name=\"" + name + "\" PluginName=\"" + plugin + "\" PluginType=\"1\" PollingTime=\"" +
           std::to_string(pollingTime) + "\"><Channels>" + channels + "</Channels></Driver>";
}

std::string VarXml(const std::string& name, int dataType, int modbusAddr, const std::string& extra) {
    return "<Tag ItemID=\"" + name + "\" DataType=\"" + std::to_string(dataType) +
           "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" + std::to_string(modbusAddr) + "\" " + extra + "/>";
}

std::string ScriptXml(const std::string& name, const std::string& code) {
    return "<script JSName=\"" + name + "\" Interval=\"60000\" ExecuteType=\"0\"><js>" + code + "</js></script>";
}

std::string ProjectXml(int port, const std::string& attributes, const std::string& drivers, const std::string& vars,
                       const std::string& scripts) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" + std::to_string(port) + "\" " +
           attributes + ">" + drivers + "<Vars>" + vars + "</Vars><JSs>" + scripts + "</JSs></KVZ>\n";
}

void ManagerTest::SetUp() {
    ASSERT_TRUE(m_batch.IsLoaded());
    ASSERT_TRUE(m_plain.IsLoaded());
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-manager-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so the pattern holds the real
    // folder name afterwards. The folder member is set only once this succeeded, because
    // TearDown() deletes whatever it names, even after a failed SetUp().
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    port = PickFreePort();
    ASSERT_NE(port, 0);
    // The sink captures this fixture, so it must be removed before the fixture is destroyed. The
    // lock lets a test read the lines while other threads log.
    SetRunLogSink([this](int, const std::string& text) {
        std::lock_guard guard(m_logLock);
        m_log.push_back(text);
    });
    m_batch.ClearCalls();
    m_plain.ClearCalls();
}

// Held writes are released first, since a worker still blocked inside a plug-in could keep the
// manager from shutting down. The manager is destroyed while the sink and the folder still exist,
// so its last log lines and file accesses still find them.
void ManagerTest::TearDown() {
    m_batch.HoldWrites(false);
    m_plain.HoldWrites(false);
    m_manager.reset();
    SetRunLogSink({});
    SetHostAdmin(nullptr);
    // With an error code, a failed removal doesn't throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::filesystem::path ManagerTest::WriteProject(const std::string& xml) {
    m_project = folder / "project.zvp";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone loads it. A second call overwrites the same path.
    std::ofstream(m_project, std::ios::binary) << xml;
    std::filesystem::create_directories(folder / kToolCompany);
    WriteRegString(kToolCompany, kToolApplication, "Recent File List", "File1", m_project.string());
    return m_project;
}

std::string ManagerTest::ReadProjectFile() const {
    std::ifstream in(m_project, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Later calls reuse the same manager, which is how a test exercises a reload. Manager() must not
// be called before the first Load(), as it dereferences the pointer.
void ManagerTest::Load(const std::string& xml) {
    if (!m_manager) m_manager = std::make_unique<CRunTimeManager>();
    m_manager->LoadProject(WriteProject(xml));
}

std::vector<std::string> ManagerTest::LogLines() const {
    std::lock_guard guard(m_logLock);
    return m_log;
}

// Compares whole lines, not parts of them, and searches a copy so that the lock isn't held
// meanwhile.
bool ManagerTest::HasLogLine(const std::string& text) const {
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

size_t CountCalls(const FakePluginControl& plugin, const std::string& prefix) {
    return plugin.CallsStartingWith({prefix}).size();
}

}  // namespace velmora::test
