#pragma once
// What the script functions need of the runtime: tags by dotted name, the
// command queue and the history queue. The runtime manager implements it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

struct ScriptTagState {
    bool isMemoryTag = false;  // owned by the variables device
    int dataType = 0;          // type code 0..9
    int quality = 0;           // 192, 64 or 0
    std::string valueText;     // GetValueText
    uint32_t integerBits = 0;  // Word/Short: 16 bits, DWord/Long: 32 bits of the value
};

class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    // The tag found by FindItem, or none.
    virtual std::optional<ScriptTagState> ReadTag(const std::string& name) = 0;
    // The text read by the tag's type (atoi/atol/atof rules; no number gives 0)
    // becomes the value with quality 192, a new time stamp and a script event when
    // it changed; the tag's registers are written in the tag's own unit.
    // False when the tag is not found.
    virtual bool SetTagValue(const std::string& name, const std::string& text) = 0;
    // WriteToTag on a memory tag: the value is stored directly (quality, time
    // stamp and event untouched) and written to the registers of the unit of
    // its ModbusID, a Word or Short with its bytes exchanged under LittleEndian.
    // Nothing without that unit; a String tag is not changed.
    virtual void StoreMemoryValue(const std::string& name, const std::string& text) = 0;
    // Commands waiting in the command queue.
    virtual size_t PendingCommands() = 0;
    // A value write of a device tag through the command queue.
    virtual void QueueValueWrite(const std::string& name, const std::string& text) = 0;
    // Queues a history row of the tag as it is now; nothing for an unknown tag.
    virtual void SaveToHistory(const std::string& name) = 0;
    // A memory tag that was given an initial value in the project.
    virtual bool HasInitialValue(const std::string& name) = 0;
};

}  // namespace velmora
