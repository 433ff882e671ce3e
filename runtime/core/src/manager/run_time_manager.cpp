/*
 * Loads a project, runs it and takes it down again, and handles clock requests. A load replaces
 * the whole tag tree and gives the script engine its scripts; Start then opens the Modbus servers
 * and sets the command queue, the drivers and the scripts going. Stop lets accepted writes go out
 * before it takes the drivers down. Queued commands can point into the tree, so they are dropped
 * before the tree is replaced. Load and server failures are written to the run log, not returned.
 */
#include "manager/run_time_manager.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>

#include "common/profile_store.h"
#include "common/run_log.h"
#include "common/serial_port_name.h"
#include "common/web_port.h"
#include "command/clock_sync_command.h"
#include "common/xml_document.h"
#include "driver/driver_host.h"
#include "driver/driver_plugin.h"
#include "manager/clock_text.h"
#include "manager/script_host_binding.h"
#include "script/script_clock.h"
#include "script/script_engine.h"
#include "slavekit/slavekit.h"

namespace velmora {
namespace {

std::atomic<CRunTimeManager*> g_manager{nullptr};

using StartRtuFn = int (*)(const char*, uint32_t, int, int, int);
using StopRtuFn = int (*)();
// Both tables share their index with m_settings.Servers and m_serialServersStarted: entry 0 is
// server 1.
constexpr StartRtuFn kStartRtu[] = {StartRTUServer1, StartRTUServer2, StartRTUServer3};
constexpr StopRtuFn kStopRtu[] = {StopRTUServer1, StopRTUServer2, StopRTUServer3};

// How long a stop lets the writes still waiting go out.
constexpr std::chrono::seconds kStopSendLimit{10};

constexpr const char* kModbusServerSection = "ModbusServer";
constexpr const char* kMaxConnectionsSetting = "MaxConnections";
constexpr uint32_t kDefaultMaxConnections = 256;
// 0, the default, gives half of MaxConnections.
constexpr const char* kMaxConnectionsPerAddressSetting = "MaxConnectionsPerAddress";

// Keeps errno, which the failed start that reports the error still has to read.
void LogServerError(const char* text) {
    const int error = errno;
    LogRunEvent(kLogError, text);
    errno = error;
}

// Why a server did not start, from the errno its start left behind.
std::string StartFailure(int error) {
    return error != 0 ? std::system_category().message(error) : std::string("reason unknown");
}

// The most Modbus TCP masters served at once; 0 or a number past int gives the default.
int MaxTcpConnections() {
    const uint32_t configured = ReadRunTimeDword(kModbusServerSection, kMaxConnectionsSetting, kDefaultMaxConnections);
    // The range is checked before the cast, because a DWORD above INT32_MAX would not fit the int.
    return static_cast<int>(configured > 0 && configured <= INT32_MAX ? configured : kDefaultMaxConnections);
}

// The most connections of one client address; a number past int gives the default.
int MaxTcpConnectionsPerAddress() {
    const uint32_t configured = ReadRunTimeDword(kModbusServerSection, kMaxConnectionsPerAddressSetting, 0);
    // Unlike the total limit, 0 is passed on as it stands, since it has a meaning of its own here.
    return static_cast<int>(configured <= INT32_MAX ? configured : 0);
}

}  // namespace

std::string RecentProjectPath() {
    return ReadRegString(kToolCompany, kToolApplication, "Recent File List", "File1", "");
}

CRunTimeManager::CRunTimeManager()
    : m_scriptClock(std::make_unique<CSystemScriptClock>()),
      m_scriptHost(std::make_unique<CScriptHostBinding>(*this)),
      m_scripts(std::make_unique<CScriptEngine>(*m_scriptHost, *m_scriptClock)) {
    m_tree = NewTree();
    SetDriverFrameMonitor(&m_frames);
    // Published last, so that Instance() hands out no manager whose tree and script engine are
    // still missing.
    g_manager.store(this);
}

// The web thread goes first because it was built with a reference to this manager. Stop then runs
// while the tree still exists, and the frame monitor is unregistered before m_frames is destroyed.
CRunTimeManager::~CRunTimeManager() {
    StopWebThread();
    Stop();
    m_tree.reset();
    SetDriverFrameMonitor(nullptr);
    CRunTimeManager* self = this;
    // Clears the pointer only if it still names this object; a manager created later stays
    // registered.
    g_manager.compare_exchange_strong(self, nullptr);
}

CRunTimeManager* CRunTimeManager::Instance() { return g_manager.load(); }

// Makes an empty tree that carries a copy of the current project settings. Because they are copied
// here, a tree made before LoadRoot holds the earlier project's values. A successful load
// therefore calls this twice, and raises the generation by two; a failed one raises it by one.
std::unique_ptr<CRunProjectTree> CRunTimeManager::NewTree() {
    ++m_treeGeneration;
    auto tree = std::make_unique<CRunProjectTree>();
    CRunContext& context = tree->Context();
    context.settings.Version = m_settings.Version;
    context.settings.ResetValue = m_settings.ResetValue;
    context.settings.LittleEndian = m_settings.LittleEndian;
    context.settings.Float2Long = m_settings.Float2Long;
    context.SetPluginLoader(LoadDriverPlugin);
    CRunProjectTree* raw = tree.get();
    // The lambda captures the raw pointer because the unique_ptr is moved out on return; the tree
    // itself keeps its address. The finder sits in the context reached through that same tree. An
    // unknown id gives a null handle.
    context.SetServerUnitFinder([raw](uint8_t id) -> SlaveDeviceHandle {
        CRunDevice* device = raw->FindServerDevice(id);
        return device ? device->Unit() : nullptr;
    });
    return tree;
}

// The order matters: the old engine was built on the old clock, so it is stopped and replaced
// before that clock is released. The old engine's scripts are not handed over, so a project has to
// be loaded afterwards for scripts to run.
void CRunTimeManager::SetScriptClock(std::unique_ptr<IScriptClock> clock) {
    m_scripts->Stop();
    auto scripts = std::make_unique<CScriptEngine>(*m_scriptHost, *clock);
    m_scripts = std::move(scripts);
    m_scriptClock = std::move(clock);
}

void CRunTimeManager::DiscardProject() {
    // The memory tags go with the old tree, and so do the writes still queued for them.
    DropQueuedWrites();
    m_tree = NewTree();
    m_scripts->SetScripts({});
}

int CRunTimeManager::LoadProject(const std::filesystem::path& path) {
    const int result = ReadProject(path);
    // The document's pages, freed between the tags just made, go back to the
    // system instead of staying resident.
    malloc_trim(0);
    return result;
}

// Discards the earlier project before it opens the file, so a failed read leaves an empty tree and
// no scripts but unchanged settings. The result is 1 on each path; only the run log tells success
// from failure.
int CRunTimeManager::ReadProject(const std::filesystem::path& path) {
    DiscardProject();
    CXmlDocument doc;
    if (!doc.LoadFile(path)) {
        LogRunEvent(kLogError, "Failed to read the project '" + path.string() + "': " + doc.LastError());
        return 1;
    }
    if (!doc.FindElement("KVZ")) {
        LogRunEvent(kLogError, "The project '" + path.string() + "' has no root element KVZ: nothing was loaded");
        return 1;
    }
    m_settings.LoadRoot(doc);
    m_frames.SetShowAscii(m_settings.ShowASCII != 0);
    m_tree = NewTree();  // takes the settings just read
    // LoadRoot reads attributes of the current element, so it has to run before this steps inside
    // the root for the tree and the scripts.
    doc.IntoElement();
    m_tree->LoadXml(doc);
    m_scripts->LoadXml(doc);
    // Connected after loading: start values raise no events of their own (the
    // script engine runs their scripts once after start).
    m_tree->Context().SetTagChangedHook([this](const std::string& name) { m_scripts->OnTagChanged(name); });
    LogRunEvent(kLogInfo, "Project loaded: " + path.string());
    return 1;
}

void CRunTimeManager::LoadRecentProject() {
    const std::string path = RecentProjectPath();
    // With an error_code the file checks report trouble instead of throwing, so an unreadable path
    // ends in one of the log messages below.
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
        LoadProject(path);
        return;
    }
    if (path.empty()) {
        LogRunEvent(kLogError, "No project: [Recent File List] File1 of '" +
                                   ProfileFilePath(kToolCompany, kToolApplication).string() + "' names none");
    } else if (std::error_code missing; !std::filesystem::exists(path, missing)) {
        LogRunEvent(kLogError, "Project file not found: '" + path + "'" + (missing ? ": " + missing.message() : ""));
    } else {
        LogRunEvent(kLogError, "The project '" + path + "' is not a file");
    }
    DiscardProject();
}

// Opens the TCP server and the enabled serial servers independently: one that fails is logged and
// the others are still tried. The reporter and both connection limits are set before the first
// server starts.
void CRunTimeManager::StartServers() {
    EnableErrorReporter(LogServerError);
    SetMaxTCPConnections(MaxTcpConnections());
    SetMaxTCPConnectionsPerAddress(MaxTcpConnectionsPerAddress());
    const std::string tcpPort = std::to_string(m_settings.Port);
    // Cleared so that a failed start which sets no errno is logged as "reason unknown" and not
    // with the error of some earlier call.
    errno = 0;
    // The port is checked as an int, because the cast below would wrap: 65538 would become port 2.
    if (m_settings.Port < 1 || m_settings.Port > 65535) {
        LogRunEvent(kLogError, "Modbus TCP server not started: port " + tcpPort + " is outside 1-65535");
    } else if (StartTCPServer(static_cast<uint16_t>(m_settings.Port)) == 1) {
        LogRunEvent(kLogInfo, "Modbus TCP server on port " + tcpPort);
    } else {
        LogRunEvent(kLogError, "Modbus TCP server not started: port " + tcpPort + ": " + StartFailure(errno));
    }
    for (size_t i = 0; i < m_settings.Servers.size(); ++i) {
        const SerialServerSettings& server = m_settings.Servers[i];
        // Follows EnablePort, not the outcome of the start, so StopServers also calls the stop
        // function of a serial server that failed to start.
        m_serialServersStarted[i] = server.EnablePort != 0;
        if (!m_serialServersStarted[i]) continue;
        const std::string name = server.PortName();
        const std::string port = name + " (" + ResolveSerialPortName(name).value_or("?") + ")";
        errno = 0;
        if (kStartRtu[i](name.c_str(), server.Baud(), server.DataBitCount(), server.StopBits, server.Paritybits) ==
            1) {
            LogRunEvent(kLogInfo, "Modbus RTU server on " + port + " at " + std::to_string(server.Baud()) + " baud");
        } else {
            LogRunEvent(kLogError, "Modbus RTU server not started: " + port + ": " + StartFailure(errno));
        }
    }
}

void CRunTimeManager::StopServers() {
    StopTCPServer();
    for (size_t i = 0; i < m_serialServersStarted.size(); ++i) {
        if (m_serialServersStarted[i]) kStopRtu[i]();
        m_serialServersStarted[i] = false;
    }
}

void CRunTimeManager::DropQueuedWrites() {
    const size_t dropped = m_commands.DropRuntimeCommands();
    if (dropped > 0) LogRunEvent(kLogInfo, std::to_string(dropped) + " queued writes dropped");
}

// Does nothing when already running. Memory registers are written before the servers open to
// masters, and the queue runs before drivers and scripts start. Scripts come last, when the tags
// they use have their drivers started.
void CRunTimeManager::Start() {
    if (m_running) return;
    m_running = true;
    m_tree->WriteMemoryRegisters();
    StartServers();
    m_serverCallbacks.Enable();
    m_commands.Start();
    for (int i = 0; i < m_tree->DriverCount(); ++i) StartDriver(m_tree->Driver(i));
    if (m_scripts->ScriptCount() > 0) m_scripts->Start();
}

void CRunTimeManager::Stop() {
    if (!m_running) return;
    m_running = false;
    // Scripts first, so that they queue no more writes while the waiting ones go out.
    m_scripts->Stop();
    // Writes acknowledged to masters reach the devices before the drivers stop:
    // each is bounded by its device's time-out in the plug-in, all of them by kStopSendLimit.
    m_commands.RunWaiting(std::chrono::steady_clock::now() + kStopSendLimit);
    // Masters may still hand in writes until the callbacks are disabled on the next line. The drop
    // therefore comes after both steps, and counts what was left as unsent.
    m_commands.Stop();
    m_serverCallbacks.Disable();
    // Nothing queues any more: commands that point into the drivers and units about to go are dropped.
    if (const size_t unsent = m_commands.DropRuntimeCommands(); unsent > 0) {
        LogRunEvent(kLogError, std::to_string(unsent) + " writes to devices were not sent: the runtime stopped");
    }
    while (std::unique_ptr<CRunDriver> driver = m_tree->TakeDriver()) StopDriver(*driver);
    // The servers outlast the drivers here; with the callbacks already disabled, requests arriving
    // in the meantime queue nothing.
    StopServers();
}

int CRunTimeManager::WebPort() const { return ServedWebPort(m_settings.WhichPort); }

void CRunTimeManager::StartWebThread() {
    if (m_webThread || !m_webThreadFactory) return;
    std::unique_ptr<IWebServerThread> thread = m_webThreadFactory(*this, WebPort());
    // The thread is kept only if it started, so a non-null m_webThread stands for a started thread
    // and a failed start can be tried again.
    if (thread && thread->Start()) m_webThread = std::move(thread);
}

void CRunTimeManager::StopWebThread() {
    if (!m_webThread) return;
    m_webThread->Stop();
    m_webThread.reset();
}

// Goes through the whole list even after a failure. With three drivers of which the second has no
// clock synchronisation, the first and third are still called and the result is 0. A project
// without drivers gives 1.
int CRunTimeManager::SyncClocks(int interval, int year, int month, int dayOfWeek, int day, int hour, int minute,
                                int second) {
    int result = 1;
    for (int i = 0; i < m_tree->DriverCount(); ++i) {
        CDriverPlugin* plugin = PluginOf(m_tree->Driver(i));
        if (!plugin || !plugin->HasClockSynchronization() ||
            plugin->ClockSynchronization(interval, year, month, dayOfWeek, day, hour, minute, second) == 0) {
            result = 0;
        }
    }
    return result;
}

void CRunTimeManager::QueueClockSync(int interval, const LocalDateTime& when) {
    // The weekday stands between month and day in the request, in the order SyncClocks takes them;
    // 2024-02-29 puts 4 there.
    const ClockSyncRequest request{interval,  when.year, when.month,  DayOfWeek(when.year, when.month, when.day),
                                   when.day,  when.hour, when.minute, when.second};
    // The lambda runs when the queue reaches the command, so it goes through the drivers present
    // at that time, not those present now.
    AddClockSync(m_commands, request, [this](const ClockSyncRequest& r) {
        return SyncClocks(r.interval, r.year, r.month, r.dayOfWeek, r.day, r.hour, r.minute, r.second);
    });
}

void CRunTimeManager::QueueClockSync(int interval) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0: 124 and 1 become 2024 and 2.
    QueueClockSync(interval, LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                                           parts.tm_min, parts.tm_sec});
}

// The two arguments are handled separately: an invalid text leaves the clock alone and queues
// nothing, yet the interval is still stored and saved.
void CRunTimeManager::SetSystemTimeText(int interval, const std::string& text) {
    const std::optional<LocalDateTime> when = ParseClockText(text);
    if (when) {
        HostAdmin()->SetLocalTime(*when);
    } else {
        // At most 64 characters of the text are quoted, which keeps a long input from flooding the
        // log.
        LogRunEvent(kLogError, "The clock was not set: \"" + text.substr(0, 64) + "\" is not a valid date and time");
    }
    m_settings.UpdateInterval = interval;
    if (interval != 0 && when) QueueClockSync(interval, *when);

    const std::string path = RecentProjectPath();
    if (path.empty()) return;
    // The project is read afresh from disk and only the one attribute is set, so the rest comes
    // from the file and not from the running settings. Without a readable project the interval
    // stays in memory only.
    CXmlDocument doc;
    if (!doc.LoadFile(path) || !doc.FindElement("KVZ")) return;
    doc.SetAttribute("UpdateInterval", interval);
    if (!doc.SaveFile(path)) LogRunEvent(kLogError, "Failed to write the project '" + path + "'");
}

}  // namespace velmora
