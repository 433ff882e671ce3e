#pragma once
// The configuration tool's document: the project model, its file, the
// commands that create and remove nodes and tags, the register check and
// address linking, and the monitoring of a runtime. The user-interface thread
// owns it; the monitor thread resolves names under the model lock.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "document/doc_services.h"
#include "nodes/project_model.h"

namespace velmora {
class CXmlDocument;
}

namespace velmora::tool {

class CDoc {
public:
    struct Services {
        IDocViews* views = nullptr;
        INodeDialogs* dialogs = nullptr;
        IUserPrompts* prompts = nullptr;
        IStopCommand* stopCommand = nullptr;
        ILocalRunTime* localRunTime = nullptr;
    };

    // Becomes the process-wide document; the gateway address comes from the
    // profile, the local mode from Setting/LocalMode.
    explicit CDoc(Services services);
    ~CDoc();
    CDoc(const CDoc&) = delete;
    CDoc& operator=(const CDoc&) = delete;
    // The process-wide document, or null.
    static CDoc* GetDoc();

    CProjectModel& Model() { return m_model; }
    const CProjectModel& Model() const { return m_model; }
    // Held around every change of the tree, and by the monitor thread around
    // each lookup together with the use of the tag found.
    std::unique_lock<std::recursive_mutex> LockModel() { return std::unique_lock(m_modelLock); }

    // File
    bool OnNewDocument();
    void DeleteContents();
    // Parses the file first: a file that cannot be read or is not well-formed
    // is reported and leaves the open project as it was.
    bool OnOpenDocument(const std::filesystem::path& path);
    // Opening in two halves, so that a project can be read on another thread
    // while the windows are made. ReadDocumentFile parses the file and, when
    // it is well-formed, loads it into the model, which must be empty (a new
    // document, or one after DeleteContents) and which nothing else may touch
    // meanwhile; it tells no view. FinishOpen, on the views' thread, then
    // names the document and tells the views, or reports why the file could
    // not be read.
    bool ReadDocumentFile(const std::filesystem::path& path, std::string& error);
    bool FinishOpen(const std::filesystem::path& path, bool read, const std::string& error);
    // A project received from a gateway replaces the open one: untitled, modified.
    void LoadReceivedProject(CXmlDocument& project);
    // The register check, then the file; false when it cannot be written.
    bool OnSaveDocument(const std::filesystem::path& path);
    // Writes the recent-file list, clears the modified mark and saves to the
    // project's path (asked for when there is none).
    bool DoFileSave() { return DoSave(m_path); }
    // The same to `path`, asked for when empty; the project then has that path.
    bool DoSave(std::filesystem::path path);
    // Asks whether to save a modified project (Yes, No, Cancel); true when it
    // may be replaced, false on Cancel or a failed save.
    bool SaveModified();
    const std::filesystem::path& GetPath() const { return m_path; }
    const std::string& GetTitle() const { return m_title; }
    // An untitled project's title again, in the language the texts are given in now.
    void RetitleUntitled();
    bool IsModified() const { return m_modified; }
    // With true the title gets " *"; with false trailing blanks and asterisks go.
    void SetModified(bool modified);
    int GetLinkResult() const { return m_linkResult; }

    // Nodes
    void OnNewDriver();
    void AddDriver(std::unique_ptr<CDriverNode> driver, bool notify);
    void RemoveDriver(CDriverNode* driver);
    void NewChannel(CDriverNode& driver);
    void NewDevice(CChannelNode& channel);
    void NewGroup(CDeviceNode& device);
    void RemoveChannel(CChannelNode* channel);
    void RemoveDevice(CDeviceNode* device);
    void RemoveGroup(CGroupNode* group);
    // The tag dialog for the current device or group.
    void NewTag();
    // Deletes tags of the current device or group.
    void RemoveTags(std::span<CTagItem* const> tags);
    void SelectNode(CProjectNode* node);
    CProjectNode* GetCurrentNode() const { return m_current; }
    void AddVariable(std::unique_ptr<CTagItem> tag);
    void RemoveVariable(CTagItem* tag);

    // Lookups
    CDriverNode* FindDriver(std::string_view name) const;
    bool HasDriverWithPlugin(std::string_view pluginName) const;
    CSerialPortChannel* FindSerialChannelByPort(int port) const;
    CDeviceNode* FindDeviceByModbusId(int modbusId) const;
    // Dotted names compared exactly: a variable (one part, or the second of
    // two), a device's tag (four), a status tag ("$" and four) or a group's tag.
    CTagItem* FindItemByFullName(std::string_view name) const;

    // Checks and linking
    bool ReportRegisterUsage();
    // Only COM1 to COM4 pass, for serial channels and enabled RTU servers;
    // a failure beeps.
    bool CheckComPorts() const;
    void ClearTagHandles();
    void LinkModbusRegisters();

    // Menu choices
    void SetShowASCII(int on);
    void SetResetValue(int on);
    void SetLittleEndian(int on);
    void ToggleFloat2Long();
    bool IsLocalMode() const { return m_localMode; }
    void SetLocalMode(bool local);

    // Monitoring
    bool IsMonitoring() const { return m_monitoring.load(); }
    void StartMonitor();
    void StopMonitor();
    // Ends the local runtime, saves the project twice and starts the runtime,
    // which takes the project from the recent-file list.
    void RestartLocalRunTime();
    bool SendStopCommand();
    // Clears the monitoring flag while a creating dialog is open.
    class MonitorPause {
    public:
        explicit MonitorPause(CDoc& doc) : m_doc(doc), m_was(doc.m_monitoring.exchange(false)) {}
        ~MonitorPause() {
            if (m_was) m_doc.m_monitoring = true;
        }
        MonitorPause(const MonitorPause&) = delete;
        MonitorPause& operator=(const MonitorPause&) = delete;

    private:
        CDoc& m_doc;
        bool m_was;
    };

private:
    void Update(int hint, const void* object = nullptr);
    // The parsed project into the empty model, under the model's lock.
    void LoadModel(CXmlDocument& project);
    void SetTitle(std::string title);

    Services m_services;
    CProjectModel m_model;
    std::recursive_mutex m_modelLock;
    std::filesystem::path m_path;
    std::string m_title;
    bool m_modified = false;
    int m_linkResult = 0;
    CProjectNode* m_current = nullptr;
    std::atomic<bool> m_monitoring{false};
    bool m_localMode = false;
};

}  // namespace velmora::tool
