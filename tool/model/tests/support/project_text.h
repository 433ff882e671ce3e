#pragma once
// Project file texts compared apart from their tag ids: the tool numbers its
// tags as it creates them, so the same project loaded twice in one process
// writes other ids.
#include <string>

namespace velmora::tool::testing {

inline std::string WithoutTagIds(std::string text) {
    static const std::string kId = " ID=\"";
    for (std::size_t at = text.find(kId); at != std::string::npos; at = text.find(kId, at)) {
        const std::size_t close = text.find('"', at + kId.size());
        if (close == std::string::npos) break;
        text.erase(at, close + 1 - at);
    }
    return text;
}

}  // namespace velmora::tool::testing
