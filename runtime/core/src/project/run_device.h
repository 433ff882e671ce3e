#pragma once
// A device node: its own tags, its groups as children, its status tag, and the
// slavekit unit that serves its registers under its DeviceID.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "project/byte_order.h"
#include "project/run_group.h"
#include "slavekit/slavekit.h"

namespace velmora {

class CRunDevice : public CRunGroup {
public:
    // Without a parent this is the variables device: no unit, no driver, no groups.
    CRunDevice(CRunContext& context, CRunNode* channel);
    // Deletes the status tag, the groups with their tags, gives the unit back,
    // then deletes the own tags.
    ~CRunDevice() override;

    int Level() const override { return 2; }
    bool LoadXml(CXmlDocument& doc) override;
    CRunDevice* GetDevice() override { return this; }
    void WriteHistoryItems(CXmlDocument& doc) const override;

    CRunGroup& Group(int index) const;

    uint8_t DeviceID() const { return m_deviceId; }
    SlaveDeviceHandle Unit() const { return m_unit; }
    const std::string& StationID() const { return m_stationId; }
    int IntervalDelay() const { return m_intervalDelay; }
    int WriteDelay() const { return m_writeDelay; }
    int WordAdjacentSpan() const { return m_wordAdjacentSpan; }
    int WordMaxSpan() const { return m_wordMaxSpan; }
    int BitAdjacentSpan() const { return m_bitAdjacentSpan; }
    int BitMaxSpan() const { return m_bitMaxSpan; }
    const DeviceByteOrder& ByteOrder() const { return m_byteOrder; }

    // The plug-in's device handle, 0 while the device is not created in it.
    uintptr_t DeviceHandle() const { return m_deviceHandle; }
    void SetDeviceHandle(uintptr_t handle) { m_deviceHandle = handle; }

    CRunTag* StatusTag() const { return m_statusTag.get(); }
    // Replaces the status tag (the earlier one is deleted), registers the new one
    // in this device's unit and writes its value there.
    void SetStatusTag(std::unique_ptr<CRunTag> tag);
    // The full name without its closing ".", as log lines show it.
    std::string LogName() const;
    // A reply of the device came in (whatever it says).
    void NoteReply() { m_replied.store(true, std::memory_order_relaxed); }
    // After each poll cycle. Communication status rule: 0 -> 1 when some tag of
    // the device or of its groups has quality 192, 1 -> 0 when none has; the
    // status tag's register follows. The log says, with the unit asked, when
    // the device stops answering, when it answers but no read succeeds, and
    // when it answers again.
    void UpdateStatusTag();

private:
    void DefineBlock(const CXmlDocument& doc, uint16_t area, const char* attribute);
    void LoadGroups(CXmlDocument& doc);
    bool AnyDeviceTagGood() const;

    uint8_t m_deviceId = 0;
    SlaveDeviceHandle m_unit = nullptr;
    std::string m_stationId = "1";
    uintptr_t m_deviceHandle = 0;
    int m_intervalDelay = 25;
    int m_writeDelay = 25;
    int m_wordAdjacentSpan = 2;
    int m_wordMaxSpan = 32;
    int m_bitAdjacentSpan = 2;
    int m_bitMaxSpan = 64;
    DeviceByteOrder m_byteOrder;
    std::unique_ptr<CRunTag> m_statusTag;
    enum class CommState : uint8_t { kUnknown, kGood, kSilent, kRefusing };
    std::atomic<CommState> m_commState{CommState::kUnknown};
    std::atomic<bool> m_replied{false};  // since the last status update
};

}  // namespace velmora
