/*
 * Wraps libcrypto's streaming digest calls: the constructor starts a digest, Update feeds it piece
 * by piece, and Final yields the 16 bytes and starts the next one.
 */
#include "upload/md5_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace velmora::client {

struct CMd5Context::State {
    // Owned by State, so the context is freed even when the constructor below throws after
    // allocating it.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

CMd5Context::CMd5Context() : m_state(std::make_unique<State>()) {
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available");
    }
}

// Defined here because unique_ptr needs the complete State to delete it.
CMd5Context::~CMd5Context() = default;

void CMd5Context::Update(std::string_view bytes) {
    EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size());
}

Md5Digest CMd5Context::Final() {
    Md5Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, digest.data(), &length);
    // A finalised context takes no further updates until it is initialised again.
    EVP_DigestInit_ex(m_state->context, EVP_md5(), nullptr);
    return digest;
}

Md5Digest Md5Of(std::string_view bytes) {
    CMd5Context context;
    context.Update(bytes);
    return context.Final();
}

}  // namespace velmora::client
