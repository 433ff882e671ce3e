#pragma once
// A driver plug-in library bound by name: the 16 entry points of every driver
// and the five optional ones. Every call answers 0 without calling when the
// library did not load or lacks the entry point.
#include <cstdint>
#include <filesystem>

#include "project/driver_plugin.h"
#include "project/tag_value.h"

namespace velmora {

extern "C" {
typedef void (*DriverTagReadProc)(void* tagContext, const TagValue* value, int quality);
typedef void (*DriverFrameProc)(void* deviceContext, uint32_t counter, const uint8_t* frame, int length);
typedef void (*DriverCommStatusProc)(void* deviceContext);
}

class CDriverPlugin : public CDriverPluginBase {
public:
    CDriverPlugin() = default;
    ~CDriverPlugin() override { Unload(); }

    // Frees a library loaded before, loads this one and resolves the entry
    // points; 0 only when the library does not load.
    int Load(const std::filesystem::path& library);
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

    void RemoveTag(CRunTag& tag) override;

    uintptr_t CreateNetWorkChannel(const char* ip, int port, int timeoutMs) const;
    uintptr_t CreateSerialPortChannel(const char* port, int baud, int dataBits, int stopBits, int parity,
                                      int flow, int timeoutMs) const;
    int RemoveChannel(uintptr_t channel) const;
    uintptr_t AddDevice(uintptr_t channel, const char* station, int readDelay, int writeDelay, void* user) const;
    int RemoveDevice(uintptr_t channel, uintptr_t device) const;
    uintptr_t AddTag(uintptr_t device, int area, const char* address, int dataType, void* user) const;
    int RemoveTag(uintptr_t device, uintptr_t tag) const;
    int DOStart(int pollingTime) const;
    int DOStop() const;
    int GetTagValue(uintptr_t tag, TagValue* value) const;
    int SetTagValue(uintptr_t tag, const TagValue* value) const;
    int EnableTagReadNotify(DriverTagReadProc callback) const;
    int EnableDeviceStatusNotify(DriverFrameProc sent, DriverFrameProc received) const;
    int EnableCommStatusNotify(DriverCommStatusProc callback) const;
    int SetWordPacketParameter(uintptr_t device, int maxGap, int maxSpan) const;
    int SetBitPacketParameter(uintptr_t device, int maxGap, int maxSpan) const;

    bool HasClockSynchronization() const { return m_clockSynchronization != nullptr; }
    int ClockSynchronization(int interval, int year, int month, int dayOfWeek, int day, int hour, int minute,
                             int second) const;
    bool HasBatchWrites() const { return m_startSetTag != nullptr; }
    uintptr_t StartSetTag(uintptr_t device, uintptr_t tag) const;
    int AddTagValue(uintptr_t batch, uintptr_t tag, const TagValue* value) const;
    int EndSetTag(uintptr_t channel, uintptr_t batch) const;

private:
    void ResolveEntryPoints();

    // Optional batch writes.
    void* (*m_startSetTag)(void*, void*) = nullptr;
    int (*m_addTagValue)(void*, void*, const TagValue*) = nullptr;
    int (*m_endSetTag)(void*, void*) = nullptr;
    void* m_module = nullptr;
    void* (*m_createSerialPortChannel)(const char*, int, int, int, int, int, int) = nullptr;
    void* (*m_createNetWorkChannel)(const char*, int, int) = nullptr;
    int (*m_removeChannel)(void*) = nullptr;
    void* (*m_addDevice)(void*, const char*, int, int, void*) = nullptr;
    int (*m_removeDevice)(void*, void*) = nullptr;
    void* (*m_addTag)(void*, int, const char*, int, void*) = nullptr;
    int (*m_removeTag)(void*, void*) = nullptr;
    int (*m_doStart)(int) = nullptr;
    int (*m_doStop)() = nullptr;
    int (*m_getTagValue)(void*, TagValue*) = nullptr;
    int (*m_setTagValue)(void*, const TagValue*) = nullptr;
    int (*m_enableTagReadNotify)(DriverTagReadProc) = nullptr;
    int (*m_enableDeviceStatusNotify)(DriverFrameProc, DriverFrameProc) = nullptr;
    int (*m_enableCommStatusNotify)(DriverCommStatusProc) = nullptr;
    int (*m_setWordPacketParameter)(void*, int, int) = nullptr;
    int (*m_setBitPacketParameter)(void*, int, int) = nullptr;
    // Optional.
    int (*m_clockSynchronization)(int, int, int, int, int, int, int, int) = nullptr;
    void* m_enableMessageNotify = nullptr;  // resolved, never called
};

}  // namespace velmora
