#pragma once
// A tag of a poll device: area, register address, modifier, data type, and
// the record with the last raw content read.
#include <cstdint>
#include <string>

#include "framework/tag_value.h"

namespace velmora::drivers {

class CPollDevice;

enum TagArea : int {
    kAreaCoil = 0,
    kAreaDiscreteInput = 1,
    kAreaInputRegister = 2,
    kAreaHoldingRegister = 3,
    kAreaHoldingMultiple = 4,  // written with function code 16 always
    kAreaHoldingCoilWrite = 5, // written with function code 5
    kAreaCoilMultiple = 6,     // written with function code 15
};

// Bytes of a String tag: read as kStringRegisters registers.
inline constexpr uint16_t kStringBytes = 128;
inline constexpr uint16_t kStringRegisters = kStringBytes / 2;

class CPollTag {
public:
    CPollTag(CPollDevice& device, int area, uint16_t address, uint32_t modifier, uint16_t dataType,
             void* userHandle);
    CPollTag(const CPollTag&) = delete;
    CPollTag& operator=(const CPollTag&) = delete;

    CPollDevice& Device() const { return m_device; }
    int Area() const { return m_area; }
    uint16_t Address() const { return m_address; }
    uint32_t Modifier() const { return m_modifier; }
    uint16_t DataType() const { return m_record.type; }
    void* UserHandle() const { return m_userHandle; }
    // The callback context: the user handle, or this tag when it is 0.
    void* Context() { return m_userHandle ? m_userHandle : static_cast<void*>(this); }

    bool IsBitTag() const;
    bool IsWriteOnly() const;
    // Registers (or bits) the tag spans on the wire when read.
    uint16_t ReadCount() const { return m_readCount; }

    // The record: data type and last raw content (a String's text pointer
    // points at this tag's own text, or is null).
    const TagValue& Record() const { return m_record; }
    void StoreRaw(uint64_t raw);
    void StoreText(std::string text);
    uint16_t LastRaw16() const { return static_cast<uint16_t>(m_record.value.raw); }

    // Consecutive failed packets (counted only where the revision says so).
    uint32_t& FailureCount() { return m_failures; }

private:
    CPollDevice& m_device;
    int m_area;
    uint16_t m_address;
    uint32_t m_modifier;
    uint16_t m_readCount;
    void* m_userHandle;
    TagValue m_record;
    std::string m_text;
    uint32_t m_failures = 0;
};

}  // namespace velmora::drivers
