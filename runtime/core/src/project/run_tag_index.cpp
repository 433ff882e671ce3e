/*
 * Finds tags by name through two hash tables of tag pointers, one for memory tags and one for
 * paths. Indexing sizes a table with Reset, walks the tree in list order and hands the tags that a
 * name can reach to Insert. A path lookup turns its pieces into the same PathKey that KeyOf builds
 * from a tag, and Probe compares it with keys read back from the stored tags. The tags must
 * therefore stay alive and keep their names and parents until the tables are filled again.
 */
#include "project/run_tag_index.h"

#include <array>
#include <bit>
#include <string>
#include <unordered_set>

#include "project/item_name_split.h"
#include "project/run_channel.h"
#include "project/run_device.h"
#include "project/run_driver.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

constexpr std::string_view kStatusMark = "$";

// What a path lookup names: the kind of tag and up to five name pieces.
struct PathKey {
    enum Kind : char { kNone, kDeviceTag, kGroupTag, kStatusTag };
    Kind kind = kNone;
    std::array<std::string_view, 5> pieces{};
    int count = 0;

    bool operator==(const PathKey& other) const {
        if (kind != other.kind || count != other.count) return false;
        for (int i = 0; i < count; ++i) {
            if (pieces[i] != other.pieces[i]) return false;
        }
        return true;
    }
};

uint64_t Mix(uint64_t hash, std::string_view text) {
    // The cast keeps bytes above 0x7F from being sign-extended, so the hash does not depend on
    // whether char is signed.
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // The end mark keeps piece boundaries in the hash: "ab", "c" and "a", "bc" feed it different
    // bytes.
    return (hash ^ 0xFFu) * 0x100000001b3ull;
}

uint64_t HashOf(std::string_view name) { return Mix(0xcbf29ce484222325ull, name); }

uint64_t HashOf(const PathKey& key) {
    uint64_t hash = (0xcbf29ce484222325ull ^ static_cast<uint64_t>(key.kind)) * 0x100000001b3ull;
    for (int i = 0; i < key.count; ++i) hash = Mix(hash, key.pieces[i]);
    return hash;
}

// The names that reach a tag of the drivers' tree, read from its owners.
PathKey KeyOf(const CRunTag& tag) {
    PathKey key;
    CRunGroup& owner = tag.Owner();
    // Needs a tag with a device, a channel and a driver above it, as those met by IndexDrivers
    // have.
    CRunDevice& device = *owner.GetDevice();
    CRunNode& channel = *device.GetParent();
    CRunNode& driver = *channel.GetParent();
    key.pieces[0] = driver.Name();
    key.pieces[1] = channel.Name();
    key.pieces[2] = device.Name();
    if (&owner != &device) {
        key.kind = PathKey::kGroupTag;
        key.pieces[3] = owner.Name();
        key.pieces[4] = tag.Name();
        key.count = 5;
    } else if (device.StatusTag() == &tag) {
        key.kind = PathKey::kStatusTag;
        key.count = 3;
    } else {
        key.kind = PathKey::kDeviceTag;
        key.pieces[3] = tag.Name();
        key.count = 4;
    }
    return key;
}

// Must give the same kind, piece order and count as the key read from the tag itself, or the
// lookup misses. Counts other than four and five leave kNone.
PathKey KeyOf(const ItemNameParts& pieces) {
    PathKey key;
    const int count = pieces.count;
    if (count == 4) {
        key.kind = PathKey::kDeviceTag;
    } else if (count == 5 && pieces.Part(0) == kStatusMark) {
        // Tested before the plain five-piece case, which would take it for a group's tag. "$",
        // "A", "B", "C", "X" becomes A, B, C with count 3; the fifth piece does not enter the key.
        key.kind = PathKey::kStatusTag;
        for (int i = 0; i < 3; ++i) key.pieces[i] = pieces.Part(i + 1);
        key.count = 3;
        return key;
    } else if (count == 5) {
        key.kind = PathKey::kGroupTag;
    } else {
        return key;
    }
    for (int i = 0; i < count; ++i) key.pieces[i] = pieces.Part(i);
    key.count = count;
    return key;
}

// Walks the probe sequence of a hash: the first slot that is empty or whose
// tag matches.
template <typename Table, typename Matches>
auto Probe(Table& table, uint64_t hash, Matches matches) -> decltype(table.slots.data()) {
    // Without slots the mask below would wrap around to all ones; the Find methods turn this null
    // into "not found".
    if (table.slots.empty()) return nullptr;
    // The size is a power of two, so the mask replaces a modulo: with 8 slots, hash 13 starts at
    // slot 5 and goes on to 6, 7, 0. The loop ends only because Reset leaves at least half of the
    // slots empty.
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        auto* slot = &table.slots[i];
        if (!*slot || matches(**slot)) return slot;
    }
}

void Reset(CRunTagIndex::Table& table, std::size_t expected) {
    // Three expected tags give bit_ceil(6) = 8 slots. The number must not be below the count of
    // tags inserted later, as the table never grows.
    table.slots.assign(expected == 0 ? 0 : std::bit_ceil(expected * 2), nullptr);
    table.count = 0;
    table.slots.shrink_to_fit();
}

// Puts the tag in its empty slot; a tag with the same key already there stays.
template <typename Matches>
void Insert(CRunTagIndex::Table& table, uint64_t hash, CRunTag& tag, Matches matches) {
    // Never null here: a tag to insert was also counted for Reset, so the table has slots.
    CRunTag** slot = Probe(table, hash, matches);
    if (*slot) return;
    *slot = &tag;
    ++table.count;
}

// A node a piece can name: not empty, no separator, first of its name among
// its siblings (later ones are never reached).
bool Reachable(const CRunNode& node, std::unordered_set<std::string_view>& seen) {
    const std::string_view name = node.Name();
    // The insert comes last, so only usable names are recorded. The first sibling claims its name
    // even if it holds no tags, and a later one of that name is skipped with its whole subtree.
    return !name.empty() && name.find('.') == std::string_view::npos && seen.insert(name).second;
}

bool ReachableTag(const CRunTag& tag) { return tag.Name().find('.') == std::string::npos; }

void IndexGroupTags(CRunTagIndex::Table& table, const CRunGroup& group) {
    for (int t = 0; t < group.TagCount(); ++t) {
        CRunTag& tag = group.Tag(t);
        if (!ReachableTag(tag)) continue;
        const PathKey key = KeyOf(tag);
        // The key is read from each tag met on the probe, so a tag whose hash merely lands nearby
        // is stepped over and only an equal key ends the search.
        Insert(table, HashOf(key), tag, [&](const CRunTag& other) { return KeyOf(other) == key; });
    }
}

void IndexDevice(CRunTagIndex::Table& table, const CRunDriver& driver, const CRunDevice& device) {
    IndexGroupTags(table, device);
    if (CRunTag* status = device.StatusTag()) {
        const PathKey key = KeyOf(*status);
        Insert(table, HashOf(key), *status, [&](const CRunTag& other) { return KeyOf(other) == key; });
    }
    // Five pieces that begin with "$" name a status tag, never a group's tag.
    if (driver.Name() == kStatusMark) return;
    std::unordered_set<std::string_view> groups;
    for (int g = 0; g < device.ChildCount(); ++g) {
        const auto& group = static_cast<const CRunGroup&>(device.Child(g));
        if (Reachable(group, groups)) IndexGroupTags(table, group);
    }
}

// An upper bound for Reset: it also counts tags that IndexDrivers then skips as unreachable, which
// only leaves more slots empty.
std::size_t TagCount(const std::vector<std::unique_ptr<CRunDriver>>& drivers) {
    std::size_t count = 0;
    for (const auto& driver : drivers) {
        for (int c = 0; c < driver->ChildCount(); ++c) {
            const CRunChannel& channel = driver->Channel(c);
            for (int d = 0; d < channel.ChildCount(); ++d) {
                const CRunDevice& device = channel.Device(d);
                count += static_cast<std::size_t>(device.TagCount()) + (device.StatusTag() ? 1 : 0);
                for (int g = 0; g < device.ChildCount(); ++g) count += device.Group(g).TagCount();
            }
        }
    }
    return count;
}

}  // namespace

void CRunTagIndex::IndexDrivers(const std::vector<std::unique_ptr<CRunDriver>>& drivers) {
    Reset(m_paths, TagCount(drivers));
    std::unordered_set<std::string_view> driverNames;
    for (const auto& driver : drivers) {
        if (!Reachable(*driver, driverNames)) continue;
        // A fresh set for each parent: equal channel names under two drivers are both indexed,
        // while a repeat under one driver is not.
        std::unordered_set<std::string_view> channelNames;
        for (int c = 0; c < driver->ChildCount(); ++c) {
            const CRunChannel& channel = driver->Channel(c);
            if (!Reachable(channel, channelNames)) continue;
            std::unordered_set<std::string_view> deviceNames;
            for (int d = 0; d < channel.ChildCount(); ++d) {
                if (Reachable(channel.Device(d), deviceNames)) IndexDevice(m_paths, *driver, channel.Device(d));
            }
        }
    }
}

// Memory tags are looked up by their whole name, so names with a "." are indexed too, unlike in
// the path table.
void CRunTagIndex::IndexVariables(const CRunDevice& variables) {
    Reset(m_memory, static_cast<std::size_t>(variables.TagCount()));
    for (int t = 0; t < variables.TagCount(); ++t) {
        CRunTag& tag = variables.Tag(t);
        const std::string_view name = tag.Name();
        Insert(m_memory, HashOf(name), tag, [&](const CRunTag& other) { return other.Name() == name; });
    }
}

CRunTag* CRunTagIndex::FindMemoryTag(std::string_view name) const {
    CRunTag* const* slot = Probe(m_memory, HashOf(name), [&](const CRunTag& tag) { return tag.Name() == name; });
    // A miss ends on an empty slot, whose content is already null.
    return slot ? *slot : nullptr;
}

CRunTag* CRunTagIndex::FindPathTag(const ItemNameParts& pieces) const {
    const PathKey key = KeyOf(pieces);
    if (key.kind == PathKey::kNone) return nullptr;
    CRunTag* const* slot = Probe(m_paths, HashOf(key), [&](const CRunTag& tag) { return KeyOf(tag) == key; });
    return slot ? *slot : nullptr;
}

std::size_t CRunTagIndex::Bytes() const {
    return (m_memory.slots.capacity() + m_paths.slots.capacity()) * sizeof(CRunTag*);
}

}  // namespace velmora
