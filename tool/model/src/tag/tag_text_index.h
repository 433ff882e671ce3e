#pragma once
// Tags found by a text (a name, or an address under one register kind)
// without regard to case. Made for one bulk change (paste, import) from the
// tags as they are then, and kept in step by that change alone.
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/unique_name.h"

namespace velmora::tool {

class CTagItem;

class CTagTextIndex {
public:
    // Keeps the tag entered first under a text.
    void Add(std::string_view text, CTagItem* tag);
    CTagItem* Find(std::string_view text) const;
    // MakeUniqueText against the texts entered so far.
    bool MakeUnique(std::string& text);

private:
    std::unordered_map<std::string, CTagItem*> m_tags;  // by the text in upper case
    CTakenNumbers m_taken;  // texts are only ever added
};

}  // namespace velmora::tool
