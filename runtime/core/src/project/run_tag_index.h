#pragma once
// The tags by every name form that FindItem reads, found in constant time:
// memory tags by their Name, device and group tags by their driver, channel,
// device (and group) names, status tags by their device's names. Names compare
// exactly and the first in list order wins, as a walk of the tree would find.
// Only pointers are stored; the pieces are compared with the tree's own names.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velmora {

class CRunDevice;
class CRunDriver;
class CRunTag;
struct ItemNameParts;

class CRunTagIndex {
public:
    // Replaces the device, group and status tags with those of the drivers.
    void IndexDrivers(const std::vector<std::unique_ptr<CRunDriver>>& drivers);
    // Replaces the memory tags with the variables device's.
    void IndexVariables(const CRunDevice& variables);

    // The first memory tag whose Name equals the text.
    CRunTag* FindMemoryTag(std::string_view name) const;
    // Four pieces: a device's own tag; five: a group's tag, or with the first
    // piece "$" the status tag of the device the next three name.
    CRunTag* FindPathTag(const ItemNameParts& pieces) const;

    // Memory the index holds beyond its own object.
    std::size_t Bytes() const;

    // A table of tag pointers with open addressing; the key of a slot is read
    // from its tag.
    struct Table {
        std::vector<CRunTag*> slots;
        std::size_t count = 0;
    };

private:
    Table m_memory;
    Table m_paths;
};

}  // namespace velmora
