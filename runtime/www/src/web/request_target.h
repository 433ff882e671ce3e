#pragma once
// The path and query of a request line's target as the handlers see them: the
// path percent-decoded with its "." and ".." segments resolved (never above
// the root), the query as sent. A target in absolute form ("http://host/p")
// gives its path.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::www {

struct RequestTarget {
    std::string path;
    std::string query;
};

// None for a path that decodes to a zero byte or a broken escape.
std::optional<RequestTarget> SplitRequestTarget(std::string_view target);

}  // namespace velmora::www
