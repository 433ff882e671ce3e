#pragma once
// The script functions' view of the runtime: tags by dotted name, the command
// queue and the history queue of the process's database.
#include "script/script_host.h"

namespace velmora {

class CRunTimeManager;

class CScriptHostBinding final : public IScriptHost {
public:
    explicit CScriptHostBinding(CRunTimeManager& manager) : m_manager(manager) {}

    std::optional<ScriptTagState> ReadTag(const std::string& name) override;
    bool SetTagValue(const std::string& name, const std::string& text) override;
    void StoreMemoryValue(const std::string& name, const std::string& text) override;
    size_t PendingCommands() override;
    void QueueValueWrite(const std::string& name, const std::string& text) override;
    void SaveToHistory(const std::string& name) override;
    bool HasInitialValue(const std::string& name) override;

private:
    CRunTimeManager& m_manager;
};

}  // namespace velmora
