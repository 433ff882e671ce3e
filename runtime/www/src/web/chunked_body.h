#pragma once
// Decodes a body sent in chunks ("Transfer-Encoding: chunked") as its bytes
// arrive: chunk sizes in hexadecimal, extensions ignored, trailers skipped.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::www {

class CChunkedBody {
public:
    enum class State { kMore, kDone, kBad };

    // Decodes what it can of the bytes into `body`; sets how many bytes it
    // took. Stops at the end of the body, leaving what follows.
    State Feed(std::string_view bytes, std::string& body, std::size_t& taken);

private:
    enum class Part { kSize, kData, kDataEnd, kTrailer };
    Part m_part = Part::kSize;
    std::size_t m_left = 0;  // bytes of the chunk still to come
    std::string m_line;      // a size or trailer line not yet ended
};

}  // namespace velmora::www
