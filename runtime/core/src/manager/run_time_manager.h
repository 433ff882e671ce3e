#pragma once
// The one object that holds a running gateway: the project settings and tree,
// the frame monitor, the command queue, the script engine and the web server
// thread. It starts and stops them in a fixed order.
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binding/server_callbacks.h"
#include "command/command_queue.h"
#include "frames/frame_monitor.h"
#include "host/host_admin.h"
#include "manager/run_time_settings.h"
#include "project/run_project_tree.h"

namespace velmora {

class CScriptEngine;
class CXmlDocument;
class IScriptClock;
class IScriptHost;
class IRunTimeShell;

// The web server thread, built by the web layer; the core never sees web code.
class IWebServerThread {
public:
    virtual ~IWebServerThread() = default;
    // False when the thread could not start.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The port it listens on: WebPort or one of the five after it; 0 while stopped.
    virtual int BoundPort() const = 0;
};

class CRunTimeManager {
public:
    using WebThreadFactory = std::function<std::unique_ptr<IWebServerThread>(CRunTimeManager&, int port)>;

    // Registers itself as the process-wide manager.
    CRunTimeManager();
    ~CRunTimeManager();
    CRunTimeManager(const CRunTimeManager&) = delete;
    CRunTimeManager& operator=(const CRunTimeManager&) = delete;

    // The process-wide manager, none before one is created.
    static CRunTimeManager* Instance();

    // Reads the root settings, the drivers, Vars and JSs; 1 also when nothing was read.
    // A file that cannot be read or has no root "KVZ" keeps the earlier settings
    // but discards the earlier load's memory tags and scripts.
    int LoadProject(const std::filesystem::path& path);
    // Loads the project named by the tool's recent file list; without such a
    // file, as a file without the root.
    void LoadRecentProject();
    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }

    void SetWebThreadFactory(WebThreadFactory factory) { m_webThreadFactory = std::move(factory); }
    // The project's web port, unless the runtime profile's WebServer/Port names
    // another (a host without the right to bind port 80).
    int WebPort() const;
    void StartWebThread();
    void StopWebThread();
    // The port the web server thread listens on; 0 when it is not running.
    int BoundWebPort() const { return m_webThread ? m_webThread->BoundPort() : 0; }

    // The shell that carries out web commands; set once before the web thread
    // starts, none in tests that need no shell.
    void SetShell(IRunTimeShell* shell) { m_shell = shell; }
    IRunTimeShell* Shell() const { return m_shell; }

    // Calls ClockSynchronization on every driver that has it; 0 when some driver lacks it.
    int SyncClocks(int interval, int year, int month, int dayOfWeek, int day, int hour, int minute, int second);
    // Sets the PC clock from "%d-%d-%d %d:%d:%d", stores the interval, queues a
    // clock synchronisation when it is not 0 and writes it into the project file.
    void SetSystemTimeText(int interval, const std::string& text);
    // Queues a clock synchronisation with the current local time.
    void QueueClockSync(int interval);
    void QueueClockSync(int interval, const LocalDateTime& when);

    // When the manager was created (the program's start).
    std::chrono::system_clock::time_point StartTime() const { return m_startTime; }

    const RunTimeSettings& Settings() const { return m_settings; }
    CRunProjectTree& Tree() { return *m_tree; }
    CFrameMonitor& Frames() { return m_frames; }
    CCommandQueue& Commands() { return m_commands; }
    CScriptEngine& Scripts() { return *m_scripts; }
    // Replaces the script clock (tests); only while stopped.
    void SetScriptClock(std::unique_ptr<IScriptClock> clock);

    CRunTag* FindItem(std::string_view name) const { return m_tree->FindItem(name); }
    // Counts the project trees made: a tag found under an earlier count may be gone.
    uint64_t TreeGeneration() const { return m_treeGeneration.load(); }
    CRunNode* FindNode(std::string_view name) const { return m_tree->FindNode(name); }
    CRunDriver* FindDriver(std::string_view name) const { return m_tree->FindDriver(name); }
    CRunDevice* FindServerDevice(uint8_t id) const { return m_tree->FindServerDevice(id); }
    void ListDrivers(std::vector<CBrowseElement>& list) const { m_tree->ListDrivers(list); }
    void WriteHistoryItems(CXmlDocument& doc) const { m_tree->WriteHistoryItems(doc); }

private:
    std::unique_ptr<CRunProjectTree> NewTree();
    // The memory tags, their queued writes and the scripts of an earlier load go.
    void DiscardProject();
    int ReadProject(const std::filesystem::path& path);
    void DropQueuedWrites();
    void StartServers();
    void StopServers();

    const std::chrono::system_clock::time_point m_startTime = std::chrono::system_clock::now();
    RunTimeSettings m_settings;
    CFrameMonitor m_frames;
    CCommandQueue m_commands;
    CServerCallbacks m_serverCallbacks{m_commands, m_frames};
    std::unique_ptr<IScriptClock> m_scriptClock;
    std::unique_ptr<IScriptHost> m_scriptHost;
    std::unique_ptr<CScriptEngine> m_scripts;
    std::unique_ptr<CRunProjectTree> m_tree;
    std::atomic<uint64_t> m_treeGeneration{0};
    std::unique_ptr<IWebServerThread> m_webThread;
    WebThreadFactory m_webThreadFactory;
    IRunTimeShell* m_shell = nullptr;
    bool m_running = false;
    // Servers started by the last Start, stopped by the next Stop.
    std::array<bool, 3> m_serialServersStarted{};
};

// The project path the runtime loads: File1 of "Recent File List" in the tool's profile.
std::string RecentProjectPath();

}  // namespace velmora
