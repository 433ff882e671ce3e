// The entry points of a plug-in over its channel manager. Nothing throws past
// this file: a failure is a result of 0.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/channel/channel_manager.h"
#include "framework/channel/plugin_entry.h"

namespace {

using namespace velmora::drivers;

// Created by the first call, deleted when the library is unloaded.
CChannelManager& Manager() {
    // Initialisation of a local static is thread-safe, so first calls racing on several threads
    // still create one manager.
    static CChannelManager manager(ThisPluginProfile());
    return manager;
}

// Keeps exceptions from crossing the C boundary into the host. The caller picks the failure
// result, which must have the body's return type.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// A count, delay or time-out: negative values and values too large for the
// field are refused.
std::optional<uint32_t> Unsigned32(int value) {
    return value < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(value));
}

std::optional<uint16_t> Unsigned16(int value) {
    return value < 0 || value > 0xFFFF ? std::nullopt : std::optional<uint16_t>(static_cast<uint16_t>(value));
}

// Both numbers are checked before either is set, so a bad span leaves the old gap in place. The
// list lock keeps a running poll from seeing a new gap with an old span.
int SetPacketParameter(void* device, int maxGap, int maxSpan,
                       void (CPollDevice::*setter)(uint16_t, uint16_t)) {
    const auto gap = Unsigned16(maxGap);
    const auto span = Unsigned16(maxSpan);
    if (!device || !gap || !span) return 0;
    auto& pollDevice = *static_cast<CPollDevice*>(device);
    std::lock_guard lock(CChannel::Of(pollDevice).ListLock());
    (pollDevice.*setter)(*gap, *span);
    return 1;
}

}  // namespace

extern "C" {

void* CreateNetWorkChannel(const char* address, int port, int timeoutMs) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        CChannelManager& manager = Manager();
        const TransportKind kind = manager.Profile().transport;
        const auto portNumber = Unsigned16(port);
        const auto timeout = Unsigned32(timeoutMs);
        // The plug-in's profile, not the caller, decides between TCP and UDP, and a serial plug-in
        // refuses this call. Port 0 is refused, but a time-out of 0 is accepted.
        if (kind == TransportKind::kSerial || !address || !portNumber || *portNumber == 0 || !timeout)
            return nullptr;
        const NetworkSettings settings{address, *portNumber, *timeout};
        return manager.AddChannel(kind == TransportKind::kTcp ? MakeTcpTransport(settings)
                                                              : MakeUdpTransport(settings));
    });
}

void* CreateSerialPortChannel(const char* portName, int baudRate, int dataBits, int stopBitsCode,
                              int parityCode, int flowControl, int timeoutMs) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        CChannelManager& manager = Manager();
        const auto baud = Unsigned32(baudRate);
        const auto timeout = Unsigned32(timeoutMs);
        // A baud rate of 0 is refused because the silence before each request is derived by
        // dividing by it. Data bits, the two codes and flow control are passed on as given.
        if (manager.Profile().transport != TransportKind::kSerial || !portName || !baud || *baud == 0 ||
            !timeout)
            return nullptr;
        const SerialSettings settings{portName, *baud, dataBits, stopBitsCode, parityCode, flowControl, *timeout};
        return manager.AddChannel(MakeSerialTransport(settings));
    });
}

// Returns after the channel has been stopped, which also deletes its devices and tags. A handle
// that is not in the list gives 0.
int RemoveChannel(void* channel) {
    return Guarded(0, [&] { return Manager().RemoveChannel(channel) ? 1 : 0; });
}

void* AddDevice(void* channel, const char* unitText, int readDelayMs, int writeDelayMs, void* deviceUser) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        const auto readDelay = Unsigned32(readDelayMs);
        const auto writeDelay = Unsigned32(writeDelayMs);
        if (!readDelay || !writeDelay) return nullptr;
        // The shared pointer keeps the channel alive for the rest of this call, even if another
        // thread removes it meanwhile.
        const auto found = Manager().FindChannel(channel);
        if (!found) return nullptr;
        const uint8_t unit = CPollDevice::UnitFromText(unitText ? unitText : "");
        return found->AddDevice(unit, *readDelay, *writeDelay, deviceUser);
    });
}

int RemoveDevice(void* channel, void* device) {
    return Guarded(0, [&] {
        const auto found = Manager().FindChannel(channel);
        // The device pointer is only compared with the channel's own, so a device of another
        // channel gives 0.
        return found && device && found->RemoveDevice(static_cast<CPollDevice*>(device)) ? 1 : 0;
    });
}

int SetWordPacketParameter(void* device, int maxGap, int maxSpan) {
    return Guarded(0, [&] { return SetPacketParameter(device, maxGap, maxSpan, &CPollDevice::SetWordPacketParameter); });
}

int SetBitPacketParameter(void* device, int maxGap, int maxSpan) {
    return Guarded(0, [&] { return SetPacketParameter(device, maxGap, maxSpan, &CPollDevice::SetBitPacketParameter); });
}

// The device must be a live handle from AddDevice, as it is used without a lookup. Taking the list
// lock means the call waits for a poll under way on that channel, and no poll sees the tag list
// half changed.
void* AddTag(void* device, int area, const char* addressText, int dataType, void* tagUser) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        const auto type = Unsigned16(dataType);
        if (!device || !addressText || !type) return nullptr;
        auto& pollDevice = *static_cast<CPollDevice*>(device);
        std::lock_guard lock(CChannel::Of(pollDevice).ListLock());
        return pollDevice.AddTag(area, addressText, *type, tagUser);
    });
}

// Unlike AddTag, this looks for the device in every channel by address, so handles already removed
// give 0.
int RemoveTag(void* device, void* tag) {
    return Guarded(0, [&] {
        return device && tag && Manager().RemoveTag(device, tag) ? 1 : 0;
    });
}

// Answers 1 in every case, since the failure value is 1 as well; the result does not tell whether
// polling began.
int DOStart(int intervalMs) {
    return Guarded(1, [&] {
        Manager().StartAll(intervalMs);
        return 1;
    });
}

// The channels stay, but their devices and tags are deleted, so the host must add them again
// before the next start and must not use the old handles. Like DOStart, it answers 1 even on
// failure.
int DOStop(void) {
    return Guarded(1, [&] {
        Manager().StopAll();
        return 1;
    });
}

// Leaves the record untouched and only tells whether the tag handle is acceptable; values reach
// the host through the tag read callback.
int GetTagValue(void* tag, TagValue*) {
    return Guarded(0, [&] { return tag || Manager().Profile().revision.getTagValueAcceptsNull ? 1 : 0; });
}

int SetTagValue(void* tag, const TagValue* value) {
    return Guarded(0, [&] {
        if (!tag || !value) return 0;
        auto& pollTag = *static_cast<CPollTag*>(tag);
        CPollDevice& device = pollTag.Device();
        // Held for the whole write, retries and read-back included, so a write waits for the
        // current device's poll to end and holds off the next one.
        std::lock_guard lock(CChannel::Of(device).ListLock());
        return device.WriteValue(pollTag, *value);
    });
}

// A null callback is stored too and so switches the reports off; the 0 then means that none is
// set, not that the call failed.
int EnableTagReadNotify(TagReadNotify callback) {
    return Guarded(0, [&] {
        Manager().Sinks().SetTagRead(callback);
        return callback ? 1 : 0;
    });
}

int EnableDeviceStatusNotify(FrameNotify sent, FrameNotify received) {
    return Guarded(0, [&] {
        Manager().Sinks().SetFrames(sent, received);
        // Each callback is stored even when the other is null, so 0 can still leave one direction
        // reporting.
        return sent && received ? 1 : 0;
    });
}

int EnableCommStatusNotify(DevicePolledNotify callback) {
    return Guarded(0, [&] {
        Manager().Sinks().SetDevicePolled(callback);
        return callback ? 1 : 0;
    });
}

// Follows the null rule of EnableTagReadNotify: null ends the log lines and answers 0.
int EnableLogNotify(LogNotify callback) {
    return Guarded(0, [&] {
        Manager().Sinks().SetLog(callback);
        return callback ? 1 : 0;
    });
}

}  // extern "C"
