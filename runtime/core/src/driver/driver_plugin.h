/*
 * Ties one driver library to one object, which closes it when destroyed. Load has to succeed
 * before any call reaches the library. After that the handles set the order: a channel's handle is
 * needed to add a device and a device's handle to add a tag, and StartDriver calls DOStart once
 * these exist. Handles belong to the library that gave them and mean nothing after Unload.
 */
#pragma once
// A driver plug-in library bound by name: the 16 entry points of every driver
// and the six optional ones. Every call answers 0 without calling when the
// library did not load or lacks the entry point.
#include <cstdint>
#include <filesystem>

#include "common/driver_plugin_abi.h"
#include "project/driver_plugin.h"
#include "project/tag_value.h"

namespace velmora {

// Entry pointers are non-null only while m_module is set; Load and Unload keep the two in step.
class CDriverPlugin : public CDriverPluginBase {
public:
    CDriverPlugin() = default;
    // Closing the library may unmap its code, so its polling must have ended by then.
    ~CDriverPlugin() override { Unload(); }

    // Frees a library loaded before, loads this one and resolves the entry
    // points; 0 only when the library does not load.
    int Load(const std::filesystem::path& library);
    // Can be repeated: without a module it returns at once.
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

    // Works from the handle stored in the tag and resets it to 0. The overload with two handles
    // leaves the runtime's objects as they are.
    void RemoveTag(CRunTag& tag) override;

    uintptr_t CreateNetWorkChannel(const char* ip, int port, int timeoutMs) const;
    uintptr_t CreateSerialPortChannel(const char* port, int baud, int dataBits, int stopBits, int parity,
                                      int flow, int timeoutMs) const;
    int RemoveChannel(uintptr_t channel) const;
    uintptr_t AddDevice(uintptr_t channel, const char* station, int readDelay, int writeDelay, void* user) const;
    int RemoveDevice(uintptr_t channel, uintptr_t device) const;
    // The user pointer is the context later given to the tag read callback; AddTagToDriver passes
    // the tag itself and its register ID as the area.
    uintptr_t AddTag(uintptr_t device, int area, const char* address, int dataType, void* user) const;
    int RemoveTag(uintptr_t device, uintptr_t tag) const;
    int DOStart(int pollingTime) const;
    int DOStop() const;
    int GetTagValue(uintptr_t tag, TagValue* value) const;
    int SetTagValue(uintptr_t tag, const TagValue* value) const;
    int EnableTagReadNotify(TagReadNotify callback) const;
    int EnableDeviceStatusNotify(FrameNotify sent, FrameNotify received) const;
    int EnableCommStatusNotify(DevicePolledNotify callback) const;
    int SetWordPacketParameter(uintptr_t device, int maxGap, int maxSpan) const;
    int SetBitPacketParameter(uintptr_t device, int maxGap, int maxSpan) const;
    int EnableLogNotify(LogNotify callback) const;

    // Lets a caller tell a missing entry point from a call that answered 0.
    bool HasClockSynchronization() const { return m_clockSynchronization != nullptr; }
    int ClockSynchronization(int interval, int year, int month, int dayOfWeek, int day, int hour, int minute,
                             int second) const;
    // Tests the call that opens a batch, without which the other two have no batch handle to take.
    bool HasBatchWrites() const { return m_startSetTag != nullptr; }
    uintptr_t StartSetTag(uintptr_t device, uintptr_t tag) const;
    int AddTagValue(uintptr_t batch, uintptr_t tag, const TagValue* value) const;
    int EndSetTag(uintptr_t channel, uintptr_t batch) const;

private:
    // Needs an open m_module, so Load calls it only after dlopen has succeeded.
    void ResolveEntryPoints();

    // Optional batch writes.
    StartSetTagEntry* m_startSetTag = nullptr;
    AddTagValueEntry* m_addTagValue = nullptr;
    EndSetTagEntry* m_endSetTag = nullptr;
    void* m_module = nullptr;
    CreateSerialPortChannelEntry* m_createSerialPortChannel = nullptr;
    CreateNetWorkChannelEntry* m_createNetWorkChannel = nullptr;
    RemoveChannelEntry* m_removeChannel = nullptr;
    AddDeviceEntry* m_addDevice = nullptr;
    RemoveDeviceEntry* m_removeDevice = nullptr;
    AddTagEntry* m_addTag = nullptr;
    RemoveTagEntry* m_removeTag = nullptr;
    DOStartEntry* m_doStart = nullptr;
    DOStopEntry* m_doStop = nullptr;
    GetTagValueEntry* m_getTagValue = nullptr;
    SetTagValueEntry* m_setTagValue = nullptr;
    EnableTagReadNotifyEntry* m_enableTagReadNotify = nullptr;
    EnableDeviceStatusNotifyEntry* m_enableDeviceStatusNotify = nullptr;
    EnableCommStatusNotifyEntry* m_enableCommStatusNotify = nullptr;
    // Word and bit parameters share one entry type, so only the name given to Resolve keeps them
    // apart.
    SetPacketParameterEntry* m_setWordPacketParameter = nullptr;
    SetPacketParameterEntry* m_setBitPacketParameter = nullptr;
    // Optional.
    ClockSynchronizationEntry* m_clockSynchronization = nullptr;
    void* m_enableMessageNotify = nullptr;  // resolved, never called
    EnableLogNotifyEntry* m_enableLogNotify = nullptr;
};

}  // namespace velmora
