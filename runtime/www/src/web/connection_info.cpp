#include "web/connection_info.h"

#include <civetweb.h>

#include <cstddef>

namespace velmora::www {
namespace {

// The request info starts within the connection's first bytes, after a few
// fields of state.
constexpr std::size_t kSearchBytes = 256;

}  // namespace

const mg_request_info* FindConnectionInfo(const mg_connection* connection, const void* marker) {
    const void* const server = mg_get_user_data(mg_get_context(connection));
    const auto* const start = reinterpret_cast<const unsigned char*>(connection);
    for (std::size_t at = 0; at <= kSearchBytes; at += alignof(mg_request_info)) {
        const auto* info = reinterpret_cast<const mg_request_info*>(start + at);
        // The user data is the server's, the connection data the marker.
        if (info->conn_data == marker && info->user_data == server) return info;
    }
    return nullptr;
}

}  // namespace velmora::www
