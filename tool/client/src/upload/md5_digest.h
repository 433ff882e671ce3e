#pragma once
// MD5 digests (RFC 1321) of uploaded content, computed by libcrypto.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace velmora::client {

using Md5Digest = std::array<uint8_t, 16>;

class CMd5Context {
public:
    CMd5Context();
    ~CMd5Context();
    CMd5Context(const CMd5Context&) = delete;
    CMd5Context& operator=(const CMd5Context&) = delete;

    void Update(std::string_view bytes);
    // The digest of everything given so far; the context starts over afterwards.
    Md5Digest Final();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

Md5Digest Md5Of(std::string_view bytes);

}  // namespace velmora::client
