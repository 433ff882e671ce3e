/*
 * Opens a driver library and forwards each call to the function found in it by name. Load drops
 * any earlier library, opens the new one and fills the function pointers; a name the library does
 * not export leaves its pointer null, which the wrappers test before they call. Handles travel as
 * uintptr_t in the runtime and as void* across the library boundary, with 0 and null standing for
 * each other. The pointers hold only while the library is open, so Unload clears them together
 * with the module.
 */
#include "driver/driver_plugin.h"

#include <dlfcn.h>

#include "common/run_log.h"
#include "project/run_device.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

void* AsHandle(uintptr_t handle) { return reinterpret_cast<void*>(handle); }
uintptr_t FromHandle(void* handle) { return reinterpret_cast<uintptr_t>(handle); }

template <typename Fn>
void Resolve(void* module, const char* name, Fn& target) {
    // A missing name sets the target to null. The cast cannot check the signature, so the entry's
    // declared type has to agree with the function in the library.
    target = reinterpret_cast<Fn>(::dlsym(module, name));
}

}  // namespace

int CDriverPlugin::Load(const std::filesystem::path& library) {
    // Done before opening, so a failed load leaves the object empty rather than bound to the
    // previous library.
    Unload();
    // RTLD_NOW makes a library with unresolved functions fail here instead of at some later call.
    // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards, which matters because
    // drivers export the same names.
    m_module = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) return 0;
    ResolveEntryPoints();
    return 1;
}

void CDriverPlugin::ResolveEntryPoints() {
    Resolve(m_module, "StartSetTag", m_startSetTag);
    Resolve(m_module, "AddTagValue", m_addTagValue);
    Resolve(m_module, "EndSetTag", m_endSetTag);
    Resolve(m_module, "CreateSerialPortChannel", m_createSerialPortChannel);
    Resolve(m_module, "CreateNetWorkChannel", m_createNetWorkChannel);
    Resolve(m_module, "RemoveChannel", m_removeChannel);
    Resolve(m_module, "AddDevice", m_addDevice);
    Resolve(m_module, "RemoveDevice", m_removeDevice);
    Resolve(m_module, "AddTag", m_addTag);
    Resolve(m_module, "RemoveTag", m_removeTag);
    Resolve(m_module, "DOStart", m_doStart);
    Resolve(m_module, "DOStop", m_doStop);
    Resolve(m_module, "GetTagValue", m_getTagValue);
    Resolve(m_module, "SetTagValue", m_setTagValue);
    Resolve(m_module, "EnableTagReadNotify", m_enableTagReadNotify);
    Resolve(m_module, "EnableDeviceStatusNotify", m_enableDeviceStatusNotify);
    Resolve(m_module, "EnableCommStatusNotify", m_enableCommStatusNotify);
    Resolve(m_module, "SetWordPacketParameter", m_setWordPacketParameter);
    Resolve(m_module, "SetBitPacketParameter", m_setBitPacketParameter);
    Resolve(m_module, "ClockSynchronization", m_clockSynchronization);
    Resolve(m_module, "EnableLogNotify", m_enableLogNotify);
    m_enableMessageNotify = ::dlsym(m_module, "EnableMessageNotify");
}

// Closes the library, then assigns a fresh object over this one, which nulls all the pointers at
// once. The temporary has no module, so its own destructor returns at the check below and closes
// nothing. DOStop is not called here, so a polling driver has to be stopped before.
void CDriverPlugin::Unload() {
    if (!m_module) return;
    ::dlclose(m_module);
    *this = CDriverPlugin();
}

void CDriverPlugin::RemoveTag(CRunTag& tag) {
    const uintptr_t handle = tag.DriverTagHandle();
    if (handle == 0) return;
    // This picks the overload with two handles, which is the call into the library. It answers 0
    // also when the library has no RemoveTag, and that is logged as a failure too.
    if (RemoveTag(tag.GetDevice().DeviceHandle(), handle) == 0) {
        LogRunEvent(kLogError, "删除'" + tag.ItemName() + "'失败！");
    }
    // Cleared even after a failure, so a second call for the same tag returns at the check above.
    tag.SetDriverTagHandle(0);
}

// A null from the library becomes 0, so the caller cannot tell a refused channel from a missing
// entry point by the result.
uintptr_t CDriverPlugin::CreateNetWorkChannel(const char* ip, int port, int timeoutMs) const {
    return m_createNetWorkChannel ? FromHandle(m_createNetWorkChannel(ip, port, timeoutMs)) : 0;
}

uintptr_t CDriverPlugin::CreateSerialPortChannel(const char* port, int baud, int dataBits, int stopBits, int parity,
                                                 int flow, int timeoutMs) const {
    return m_createSerialPortChannel
               ? FromHandle(m_createSerialPortChannel(port, baud, dataBits, stopBits, parity, flow, timeoutMs))
               : 0;
}

int CDriverPlugin::RemoveChannel(uintptr_t channel) const {
    return m_removeChannel ? m_removeChannel(AsHandle(channel)) : 0;
}

// The user pointer is passed on untouched. CreateDevice gives a CRunDevice, and the callbacks in
// driver_host.cpp cast it back to exactly that type.
uintptr_t CDriverPlugin::AddDevice(uintptr_t channel, const char* station, int readDelay, int writeDelay,
                                   void* user) const {
    return m_addDevice ? FromHandle(m_addDevice(AsHandle(channel), station, readDelay, writeDelay, user)) : 0;
}

int CDriverPlugin::RemoveDevice(uintptr_t channel, uintptr_t device) const {
    return m_removeDevice ? m_removeDevice(AsHandle(channel), AsHandle(device)) : 0;
}

uintptr_t CDriverPlugin::AddTag(uintptr_t device, int area, const char* address, int dataType, void* user) const {
    return m_addTag ? FromHandle(m_addTag(AsHandle(device), area, address, dataType, user)) : 0;
}

int CDriverPlugin::RemoveTag(uintptr_t device, uintptr_t tag) const {
    return m_removeTag ? m_removeTag(AsHandle(device), AsHandle(tag)) : 0;
}

int CDriverPlugin::DOStart(int pollingTime) const { return m_doStart ? m_doStart(pollingTime) : 0; }
int CDriverPlugin::DOStop() const { return m_doStop ? m_doStop() : 0; }

int CDriverPlugin::GetTagValue(uintptr_t tag, TagValue* value) const {
    return m_getTagValue ? m_getTagValue(AsHandle(tag), value) : 0;
}

int CDriverPlugin::SetTagValue(uintptr_t tag, const TagValue* value) const {
    return m_setTagValue ? m_setTagValue(AsHandle(tag), value) : 0;
}

int CDriverPlugin::EnableTagReadNotify(TagReadNotify callback) const {
    return m_enableTagReadNotify ? m_enableTagReadNotify(callback) : 0;
}

// Both directions are registered in one call, sent frames first. The two callbacks share a type,
// so swapped arguments would compile unnoticed.
int CDriverPlugin::EnableDeviceStatusNotify(FrameNotify sent, FrameNotify received) const {
    return m_enableDeviceStatusNotify ? m_enableDeviceStatusNotify(sent, received) : 0;
}

int CDriverPlugin::EnableCommStatusNotify(DevicePolledNotify callback) const {
    return m_enableCommStatusNotify ? m_enableCommStatusNotify(callback) : 0;
}

int CDriverPlugin::SetWordPacketParameter(uintptr_t device, int maxGap, int maxSpan) const {
    return m_setWordPacketParameter ? m_setWordPacketParameter(AsHandle(device), maxGap, maxSpan) : 0;
}

int CDriverPlugin::SetBitPacketParameter(uintptr_t device, int maxGap, int maxSpan) const {
    return m_setBitPacketParameter ? m_setBitPacketParameter(AsHandle(device), maxGap, maxSpan) : 0;
}

int CDriverPlugin::EnableLogNotify(LogNotify callback) const {
    return m_enableLogNotify ? m_enableLogNotify(callback) : 0;
}

// The day of the week comes before the day of the month; as all arguments are ints, the compiler
// does not notice a swap.
int CDriverPlugin::ClockSynchronization(int interval, int year, int month, int dayOfWeek, int day, int hour,
                                        int minute, int second) const {
    return m_clockSynchronization
               ? m_clockSynchronization(interval, year, month, dayOfWeek, day, hour, minute, second)
               : 0;
}

// The handle answered here is the batch that AddTagValue and EndSetTag take. This call wants the
// device's handle, EndSetTag the channel's.
uintptr_t CDriverPlugin::StartSetTag(uintptr_t device, uintptr_t tag) const {
    return m_startSetTag ? FromHandle(m_startSetTag(AsHandle(device), AsHandle(tag))) : 0;
}

int CDriverPlugin::AddTagValue(uintptr_t batch, uintptr_t tag, const TagValue* value) const {
    return m_addTagValue ? m_addTagValue(AsHandle(batch), AsHandle(tag), value) : 0;
}

int CDriverPlugin::EndSetTag(uintptr_t channel, uintptr_t batch) const {
    return m_endSetTag ? m_endSetTag(AsHandle(channel), AsHandle(batch)) : 0;
}

}  // namespace velmora
