#pragma once
// What the document needs of the program around it, each behind a small
// interface that the user interface implements and tests fake: the views it
// tells of changes, the dialogs that create nodes, the questions and messages
// it shows, the local runtime program and the stop command of a monitored
// runtime.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora::tool {

class CChannelNode;
class CDeviceNode;
class CDriverNode;
class CGroupNode;
class CProjectModel;
class CTagItem;

// Update hints sent to the views.
enum DocHint : int {
    kHintDriverCreated = 1000,
    kHintDriverAdded = 1001,
    kHintDriverSelected = 1002,
    kHintDriverRemoved = 1003,
    kHintChannelCreated = 1010,
    kHintChannelPasted = 1011,
    kHintChannelSelected = 1012,
    kHintChannelRemoved = 1013,
    kHintDeviceCreated = 1020,
    kHintDeviceRemoved = 1021,
    kHintDeviceSelected = 1022,
    kHintDevicePasted = 1023,
    kHintGroupCreated = 1030,
    kHintGroupRemoved = 1031,
    kHintGroupSelected = 1032,
    kHintTagsAdded = 1040,
    kHintProjectLoaded = 1060,
    kHintContentsCleared = 1061,
    kHintMonitoringChanged = 1062,
    kHintValuesChanged = 1063,
};

class IDocViews {
public:
    virtual ~IDocViews() = default;
    // object: the node, a null-terminated array of new tags (1040), or null.
    virtual void OnUpdate(int hint, const void* object) = 0;
    virtual void OnTitleChanged(const std::string& title) = 0;
};

// The node dialogs in create mode: the new node, or null when cancelled.
class INodeDialogs {
public:
    virtual ~INodeDialogs() = default;
    virtual std::unique_ptr<CDriverNode> NewDriver(CProjectModel& model) = 0;
    virtual std::unique_ptr<CChannelNode> NewChannel(CDriverNode& driver) = 0;
    virtual std::unique_ptr<CDeviceNode> NewDevice(CChannelNode& channel) = 0;
    virtual std::unique_ptr<CGroupNode> NewGroup(CDeviceNode& device) = 0;
    virtual std::unique_ptr<CTagItem> NewTag(CGroupNode& owner) = 0;
};

enum class PromptAnswer { kYes, kNo, kCancel };

class IUserPrompts {
public:
    virtual ~IUserPrompts() = default;
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual PromptAnswer AskYesNoCancel(const std::string& question) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // The path to save an unnamed project to; none when cancelled.
    virtual std::optional<std::filesystem::path> AskSavePath() = 0;
};

// The runtime's stop command (SOAP SetCommand, action 0) to a host and port.
class IStopCommand {
public:
    virtual ~IStopCommand() = default;
    virtual bool SendStopCommand(const std::string& host, int port) = 0;
};

// The runtime program on this PC: ends the running one, lets the project be
// saved, then starts it from the tool's folder.
class ILocalRunTime {
public:
    virtual ~ILocalRunTime() = default;
    virtual void Restart(const std::function<void()>& saveProject) = 0;
};

}  // namespace velmora::tool
