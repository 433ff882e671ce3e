/*
 * Both Add and Find fold their text to upper case, so the map's exact comparison ignores ASCII
 * case.
 */
#include "tag/tag_text_index.h"

#include "common/ascii_case.h"

namespace velmora::tool {
namespace {

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = UpperAscii(c);
    return folded;
}

}  // namespace

void CTagTextIndex::Add(std::string_view text, CTagItem* tag) { m_tags.try_emplace(Folded(text), tag); }

CTagItem* CTagTextIndex::Find(std::string_view text) const {
    const auto found = m_tags.find(Folded(text));
    return found == m_tags.end() ? nullptr : found->second;
}

bool CTagTextIndex::MakeUnique(std::string& text) {
    // The result is not entered in m_tags here; the caller adds it once a tag carries it.
    return MakeUniqueText(text, [this](std::string_view candidate) { return Find(candidate) != nullptr; }, &m_taken);
}

}  // namespace velmora::tool
