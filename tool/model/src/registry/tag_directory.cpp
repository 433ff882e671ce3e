/*
 * Hands out object numbers and keeps one process-wide map from tag number to live tag. Tags enter
 * and withdraw themselves, and lookups go through the same mutex, so threads may mix these calls.
 * The map does not own the tags.
 */
#include "registry/tag_directory.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace velmora::tool {
namespace {

struct Directory {
    std::mutex lock;
    std::unordered_map<TagId, CTagItem*> tags;
};

Directory& TheDirectory() {
    // Built on first use, so it exists even for a tag constructed during static initialization.
    static Directory directory;
    return directory;
}

}  // namespace

int NextObjectId() {
    static std::atomic<int> next{1};
    // Counting starts at 1, which keeps kNoTag (0) from being handed out at the start.
    return next.fetch_add(1);
}

void EnterTag(TagId id, CTagItem* tag) {
    Directory& directory = TheDirectory();
    std::lock_guard lock(directory.lock);
    directory.tags[id] = tag;
}

void WithdrawTag(TagId id) {
    Directory& directory = TheDirectory();
    std::lock_guard lock(directory.lock);
    directory.tags.erase(id);
}

CTagItem* FindTag(TagId id) {
    if (id == kNoTag) return nullptr;
    Directory& directory = TheDirectory();
    std::lock_guard lock(directory.lock);
    // Uses find because operator[] would insert a null entry for an unknown number.
    const auto found = directory.tags.find(id);
    return found == directory.tags.end() ? nullptr : found->second;
}

}  // namespace velmora::tool
