/*
 * Fakes for the interfaces through which the document reaches views, dialogs, prompts, the stop
 * command and the local runtime. They record the calls they get in public members and answer from
 * values or functions a test sets beforehand, so a test arranges the answers, drives the document
 * and then reads the records.
 */
#pragma once
// Recording stand-ins for what the document asks of the user interface.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/doc.h"

namespace velmora::tool::testing {

class FakeViews : public IDocViews {
public:
    void OnUpdate(int hint, const void* object) override {
        // The hint is recorded for each call, but the object pointer is kept for comparison at
        // most, since what it points to may be gone once the call returns.
        updates.emplace_back(hint, object);
        if (hint != kHintTagsAdded) return;
        addedTags.clear();  // the list lives only during the call
        // For this hint the object is an array of tag pointers ended by a null, so the loop needs
        // no count; an empty list is just the null.
        for (auto* const* tag = static_cast<CTagItem* const*>(object); *tag; ++tag) addedTags.push_back(*tag);
    }
    void OnTitleChanged(const std::string& title) override { titles.push_back(title); }

    std::vector<int> Hints() const {
        std::vector<int> hints;
        for (const auto& update : updates) hints.push_back(update.first);
        return hints;
    }

    std::vector<std::pair<int, const void*>> updates;
    std::vector<const CTagItem*> addedTags;
    std::vector<std::string> titles;
};

// Each dialog answers with what the test's function makes, or cancels.
class FakeDialogs : public INodeDialogs {
public:
    // A function left unset yields null, which stands for a cancelled dialog. The same holds for
    // the other four.
    std::unique_ptr<CDriverNode> NewDriver(CProjectModel& model) override { return driver ? driver(model) : nullptr; }
    std::unique_ptr<CChannelNode> NewChannel(CDriverNode& parent) override { return channel ? channel(parent) : nullptr; }
    std::unique_ptr<CDeviceNode> NewDevice(CChannelNode& parent) override { return device ? device(parent) : nullptr; }
    std::unique_ptr<CGroupNode> NewGroup(CDeviceNode& parent) override { return group ? group(parent) : nullptr; }
    std::unique_ptr<CTagItem> NewTag(CGroupNode& owner) override { return tag ? tag(owner) : nullptr; }

    std::function<std::unique_ptr<CDriverNode>(CProjectModel&)> driver;
    std::function<std::unique_ptr<CChannelNode>(CDriverNode&)> channel;
    std::function<std::unique_ptr<CDeviceNode>(CChannelNode&)> device;
    std::function<std::unique_ptr<CGroupNode>(CDeviceNode&)> group;
    std::function<std::unique_ptr<CTagItem>(CGroupNode&)> tag;
};

class FakePrompts : public IUserPrompts {
public:
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    PromptAnswer AskYesNoCancel(const std::string& question) override {
        questions.push_back(question);
        return saveAnswer;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::filesystem::path> AskSavePath() override {
        ++pathsAsked;
        return savePath;
    }

    // Questions are answered yes unless a test says otherwise.
    bool answer = true;
    PromptAnswer saveAnswer = PromptAnswer::kYes;
    // Empty means the user picked no path, so a test that expects a save under a new name must set
    // this first.
    std::optional<std::filesystem::path> savePath;
    int pathsAsked = 0;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
};

class FakeStopCommand : public IStopCommand {
public:
    bool SendStopCommand(const std::string& host, int port) override {
        // The command is noted and reported as sent; no connection is made.
        sent.emplace_back(host, port);
        return true;
    }
    std::vector<std::pair<std::string, int>> sent;
};

// Calls the save step where the real one would, between ending and starting.
class FakeLocalRunTime : public ILocalRunTime {
public:
    void Restart(const std::function<void()>& saveProject) override {
        // The count goes up before the callback runs, so code inside saveProject already sees this
        // restart counted.
        ++restarts;
        saveProject();
    }
    int restarts = 0;
};

}  // namespace velmora::tool::testing
