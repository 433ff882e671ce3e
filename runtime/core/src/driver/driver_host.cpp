/*
 * Carries a driver between the project's objects and its plug-in library. Starting walks from
 * channel to device to tag, hands the address of each device and tag to the plug-in as context and
 * keeps the handle that comes back. Stopping ends polling first, then clears those handles and
 * removes the channels. In the other direction, the callbacks cast the context back to the device
 * or tag and pass on values, frames, status and log lines. One global lock puts tag updates in
 * sequence, another keeps the frame monitor in place while a frame is being added.
 */
#include "driver/driver_host.h"

#include <mutex>
#include <shared_mutex>

#include "common/run_log.h"
#include "common/serial_port_name.h"
#include "driver/driver_plugin.h"
#include "frames/frame_monitor.h"
#include "project/run_channel.h"
#include "project/run_device.h"
#include "project/run_driver.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

constexpr int kMinimumPollingTime = 100;

std::mutex g_readLock;  // serialises the tag updates of every driver
// Frame callbacks hold it shared, so channels add frames in parallel (each ring
// has its own lock); SetDriverFrameMonitor waits for running ones.
std::shared_mutex g_monitorLock;
// Not owned here. Read with g_monitorLock held shared and replaced with it held alone.
CFrameMonitor* g_frameMonitor = nullptr;

extern "C" void OnDriverTagRead(void* tagContext, const TagValue* value, int quality) {
    if (!tagContext) return;
    std::lock_guard guard(g_readLock);
    // Only the low 16 bits of the quality are kept.
    static_cast<CRunTag*>(tagContext)->UpdateValue(value, static_cast<uint16_t>(quality));
}

void AddDriverFrame(void* deviceContext, const uint8_t* frame, int length, bool sent) {
    // The name is built before the lock is taken, so the lock covers just the use of the monitor.
    // A frame without a device gets an empty prefix.
    const std::string prefix = deviceContext ? static_cast<CRunDevice*>(deviceContext)->GetFullName() : "";
    std::shared_lock guard(g_monitorLock);
    if (!g_frameMonitor) return;
    if (sent) {
        g_frameMonitor->AddDriverTx(prefix, frame, length);
    } else {
        g_frameMonitor->AddDriverRx(prefix, frame, length);
    }
}

extern "C" void OnDriverTxFrame(void* deviceContext, uint32_t, const uint8_t* frame, int length) {
    AddDriverFrame(deviceContext, frame, length, true);
}

extern "C" void OnDriverRxFrame(void* deviceContext, uint32_t, const uint8_t* frame, int length) {
    // An empty frame does not count as a reply, yet it still goes on to the monitor.
    if (deviceContext && length > 0) static_cast<CRunDevice*>(deviceContext)->NoteReply();
    AddDriverFrame(deviceContext, frame, length, false);
}

extern "C" void OnDriverCommStatus(void* deviceContext) {
    if (deviceContext) static_cast<CRunDevice*>(deviceContext)->UpdateStatusTag();
}

extern "C" void OnDriverLog(void* deviceContext, int level, const char* text) {
    if (!text) return;
    std::string line = text;
    if (deviceContext) line = "Device '" + static_cast<CRunDevice*>(deviceContext)->LogName() + "': " + line;
    // Every level other than kPluginLogError is logged as information.
    LogRunEvent(level == kPluginLogError ? kLogError : kLogInfo, line);
}

void AddTagToDriver(CDriverPlugin& plugin, CRunDevice& device, CRunTag& tag) {
    // &tag is the context that OnDriverTagRead casts back to CRunTag, so the tag must stay at its
    // address for as long as the plug-in may report it.
    const uintptr_t handle = plugin.AddTag(device.DeviceHandle(), tag.RegisterID(), tag.Address().c_str(),
                                           tag.DataType(), &tag);
    // Stored even when it is 0, which CDriverPlugin::RemoveTag takes to mean that there is nothing
    // to remove.
    tag.SetDriverTagHandle(handle);
    if (handle == 0) LogRunEvent(kLogError, "Failed to add '" + tag.ItemName() + "'!");
}

void AddGroupTags(CDriverPlugin& plugin, CRunDevice& device, CRunGroup& group) {
    for (int i = 0; i < group.TagCount(); ++i) AddTagToDriver(plugin, device, group.Tag(i));
}

void CreateDevice(CDriverPlugin& plugin, CRunChannel& channel, CRunDevice& device) {
    // The handle has to be stored first: the packet parameters and AddTagToDriver below read it
    // back from the device.
    device.SetDeviceHandle(plugin.AddDevice(channel.ChannelHandle(), device.StationID().c_str(),
                                            device.IntervalDelay(), device.WriteDelay(), &device));
    plugin.SetWordPacketParameter(device.DeviceHandle(), device.WordAdjacentSpan(), device.WordMaxSpan());
    plugin.SetBitPacketParameter(device.DeviceHandle(), device.BitAdjacentSpan(), device.BitMaxSpan());
    for (int g = 0; g < device.ChildCount(); ++g) AddGroupTags(plugin, device, device.Group(g));
    // A device is itself a group, so this adds the tags that lie directly under it, after those of
    // its child groups.
    AddGroupTags(plugin, device, device);
}

// Opens the channel in the plug-in and answers where it talks ("IP:port" or the
// serial port); empty for a channel of neither kind.
std::string OpenChannel(CDriverPlugin& plugin, CRunChannel& channel) {
    if (auto* net = dynamic_cast<CRunNetChannel*>(&channel)) {
        channel.SetChannelHandle(
            plugin.CreateNetWorkChannel(net->IP().c_str(), static_cast<uint16_t>(net->Port()), net->TimeOut()));
        return net->IP() + ":" + std::to_string(net->Port());
    }
    if (auto* serial = dynamic_cast<CRunSerialChannel*>(&channel)) {
        const std::string port = SerialPortName(serial->Port());
        channel.SetChannelHandle(plugin.CreateSerialPortChannel(port.c_str(), serial->Baud(), serial->DataBits(),
                                                                serial->Stop(), serial->Parity(), serial->Flow(),
                                                                serial->TimeOut()));
        if (channel.ChannelHandle() == 0) {
            LogRunEvent(kLogError, "Channel '" + channel.Name() + "': serial port " + port + " refuses " +
                                       std::to_string(serial->Baud()) + " baud, " + std::to_string(serial->DataBits()) +
                                       " data bits, stop bits code " + std::to_string(serial->Stop()) +
                                       ", parity code " + std::to_string(serial->Parity()));
        }
        // The plug-in was given the COM name; the resolved name serves the log line, with "?" when
        // there is none.
        return port + " (" + ResolveSerialPortName(port).value_or("?") + ")";
    }
    return {};
}

void CreateChannel(CDriverPlugin& plugin, const CRunDriver& driver, CRunChannel& channel) {
    const std::string address = OpenChannel(plugin, channel);
    // A channel of neither kind gets no devices and is not marked as created.
    if (address.empty()) return;
    LogRunEvent(kLogInfo, "Driver '" + driver.Name() + "' (" + driver.PluginName() + "), channel '" + channel.Name() +
                              "' at " + address);
    for (int d = 0; d < channel.ChildCount(); ++d) CreateDevice(plugin, channel, channel.Device(d));
    channel.SetCreated(true);
}

// The device and its tags forget their plug-in handles; nothing is called in the plug-in.
void ForgetHandles(CRunDevice& device) {
    device.SetDeviceHandle(0);
    const auto forget = [](CRunGroup& group) {
        for (int i = 0; i < group.TagCount(); ++i) group.Tag(i).SetDriverTagHandle(0);
    };
    for (int g = 0; g < device.ChildCount(); ++g) forget(device.Group(g));
    forget(device);
}

void ReleaseChannel(CDriverPlugin& plugin, CRunChannel& channel) {
    channel.SetCreated(false);
    if (channel.ChannelHandle() == 0) return;
    // Cleared before the channel goes, so that a later CDriverPlugin::RemoveTag finds 0 and passes
    // no stale handle to the plug-in.
    for (int d = 0; d < channel.ChildCount(); ++d) ForgetHandles(channel.Device(d));
    plugin.RemoveChannel(channel.ChannelHandle());
    channel.SetChannelHandle(0);
}

}  // namespace

std::string SerialPortName(int port) {
    const int number = port + 1;
    // Port 0 gives "COM1:" and port 8 gives "COM9:"; port 9 is the first to take the device path
    // form, with COM10 and no colon.
    return port <= 8 ? "COM" + std::to_string(number) + ":" : "\\\\.\\COM" + std::to_string(number);
}

DriverPluginLoad LoadDriverPlugin(const std::filesystem::path& library) {
    auto plugin = std::make_unique<CDriverPlugin>();
    DriverPluginLoad load;
    load.loaded = plugin->Load(library) == 1;
    // The callbacks are installed after Load because the entry points are null until then, and
    // these calls would do nothing.
    plugin->EnableTagReadNotify(OnDriverTagRead);
    plugin->EnableDeviceStatusNotify(OnDriverTxFrame, OnDriverRxFrame);
    plugin->EnableCommStatusNotify(OnDriverCommStatus);
    plugin->EnableLogNotify(OnDriverLog);
    load.plugin = std::move(plugin);
    return load;
}

// The cast also answers null for a plug-in object of another class; StartDriver and StopDriver
// then return without doing anything.
CDriverPlugin* PluginOf(CRunDriver& driver) { return dynamic_cast<CDriverPlugin*>(driver.Plugin()); }

void StartDriver(CRunDriver& driver) {
    CDriverPlugin* plugin = PluginOf(driver);
    if (!plugin) return;
    for (int c = 0; c < driver.ChildCount(); ++c) CreateChannel(*plugin, driver, driver.Channel(c));
    // Written back to the driver, so later readers see the raised value: 20 becomes 100, while 250
    // stays.
    if (driver.PollingTime() <= kMinimumPollingTime) driver.SetPollingTime(kMinimumPollingTime);
    plugin->DOStart(driver.PollingTime());
}

void StopDriver(CRunDriver& driver) {
    CDriverPlugin* plugin = PluginOf(driver);
    if (!plugin) return;
    // Polling ends before any channel is released, since ReleaseChannel clears the handles and
    // removes the channels that polling works on.
    plugin->DOStop();
    for (int c = 0; c < driver.ChildCount(); ++c) ReleaseChannel(*plugin, driver.Channel(c));
}

void SetDriverFrameMonitor(CFrameMonitor* monitor) {
    // AddDriverFrame calls the monitor with the shared lock held, so once this function returns no
    // callback is still inside the previous monitor. Calling it from within such a call would wait
    // for itself.
    std::unique_lock guard(g_monitorLock);
    g_frameMonitor = monitor;
}

}  // namespace velmora
