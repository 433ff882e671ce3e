/*
 * Lists the process's open descriptors from /proc/self/fd and asks the kernel for both ends of
 * each until one matches. The descriptor returned still belongs to its connection: the caller must
 * be sure that stays open while using the number, since a closed one can be given to another
 * socket.
 */
#include "web/connection_socket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velmora::www {
namespace {

// Address text and port of an IPv4 or IPv6 socket address; false for another family.
bool AddressAndPort(const sockaddr_storage& address, std::string& text, int& port) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, buffer, sizeof buffer);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, buffer, sizeof buffer);
        port = ntohs(v6.sin6_port);
    } else {
        return false;
    }
    text = buffer;
    return true;
}

// The peer's end is asked first, as getpeername fails for files and for listening or unconnected
// sockets. Addresses compare as text, so the caller's must be in the form inet_ntop writes.
bool HasEnds(int fd, const std::string& peerAddress, int peerPort, int localPort) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    std::string text;
    int port = 0;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || !AddressAndPort(address, text, port) ||
        port != peerPort || text != peerAddress) {
        return false;
    }
    // getpeername has overwritten the size with the length it filled in.
    size = sizeof address;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 && AddressAndPort(address, text, port) &&
           port == localPort;
}

}  // namespace

// The newest descriptors first: the connection looked for is most often one
// just accepted, and each look at a socket costs two calls.
int FindConnectionSocket(const std::string& peerAddress, int peerPort, int localPort) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    std::vector<int> descriptors;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor of this listing itself,
        // which closedir ends before the search.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
        descriptors.push_back(static_cast<int>(fd));
    }
    closedir(folder);
    std::sort(descriptors.rbegin(), descriptors.rend());
    for (const int fd : descriptors) {
        if (HasEnds(fd, peerAddress, peerPort, localPort)) return fd;
    }
    return -1;
}

}  // namespace velmora::www
