/*
 * Plays the receiving side of an upload over UDP and puts the recorded datagrams back together. On
 * its own thread Run stores each datagram, then asks the script which acknowledgements to send
 * back; afterwards a test fetches the list with Datagrams and hands it to Reassemble. The mutex
 * guards both the list and m_reading, which together tell whether something is still on its way.
 */
#include "support/udp_gateway_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "upload/upload_packets.h"

namespace velmora::client::testing {
namespace {

// Binds to port 0, so the system chooses the port, and returns -1 on failure with nothing left
// open. A null port means the caller does not need the number.
int BoundSocket(const char* address, uint16_t* port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    socklen_t size = sizeof local;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    if (port) *port = ntohs(local.sin_port);
    return fd;
}

uint32_t BigEndian(const std::string& bytes, std::size_t at, std::size_t width) {
    uint32_t value = 0;
    // The first byte ends up highest: 01 02 gives 258. The cast to an unsigned byte keeps values
    // from 0x80 up from being sign-extended over the bytes already shifted in.
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

}  // namespace

// Repeats the first three bytes of the packet, its kind and number, and adds 0x06. The datagram
// must have at least three bytes, which is why Run skips shorter ones before it calls the script.
std::string AckOf(const std::string& datagram) { return {datagram[0], datagram[1], datagram[2], '\x06'}; }

CUdpGatewayPeer::CUdpGatewayPeer(Script script) : m_script(std::move(script)) {
    if (!m_script) m_script = [](const std::string& datagram, std::size_t) { return std::vector{PeerAck{AckOf(datagram)}}; };
    m_socket = BoundSocket("127.0.0.1", &m_port);
    m_foreign = BoundSocket("127.0.0.2", nullptr);
    m_thread = std::thread([this] { Run(); });
}

CUdpGatewayPeer::~CUdpGatewayPeer() {
    m_stop = true;
    m_thread.join();
    if (m_socket >= 0) close(m_socket);
    if (m_foreign >= 0) close(m_foreign);
}

std::vector<std::string> CUdpGatewayPeer::Datagrams() {
    std::unique_lock lock(m_mutex);
    // Waits until the socket is empty and no read is under way. The flag is needed because a
    // datagram just taken by recvfrom is gone from the socket but not yet in the list. If ioctl
    // fails the wait ends too.
    m_received.wait(lock, [this] {
        int unread = 0;
        return !m_reading && (ioctl(m_socket, FIONREAD, &unread) != 0 || unread == 0);
    });
    return m_datagrams;
}

bool CUdpGatewayPeer::WaitForDatagrams(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_received.wait_for(lock, limit, [&] { return m_datagrams.size() >= count; });
}

void CUdpGatewayPeer::Run() {
    std::vector<char> buffer(65536);
    while (!m_stop) {
        pollfd wait{m_socket, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0) continue;
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        std::unique_lock lock(m_mutex);
        // Set under the lock before the read and cleared in the same locked step that adds the
        // datagram, so Datagrams cannot see a moment in between.
        m_reading = true;
        lock.unlock();
        const ssize_t received =
            recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
        lock.lock();
        m_reading = false;
        // Taken before the datagram is added, so the script gets 0 for the first one.
        const std::size_t index = m_datagrams.size();
        if (received > 0) m_datagrams.emplace_back(buffer.data(), static_cast<std::size_t>(received));
        lock.unlock();
        // Notified even if nothing was stored, because clearing m_reading may be what Datagrams is
        // waiting for.
        m_received.notify_all();
        if (received < 3) continue;
        const std::string datagram(buffer.data(), static_cast<std::size_t>(received));
        // The script runs after the lock is released, so it does not hold up a test that reads the
        // list.
        for (const PeerAck& ack : m_script(datagram, index)) Send(ack, &sender, senderSize);
    }
}

void CUdpGatewayPeer::Send(const PeerAck& ack, const void* to, unsigned toSize) {
    sendto(ack.foreign ? m_foreign : m_socket, ack.bytes.data(), ack.bytes.size(), 0,
           static_cast<const sockaddr*>(to), toSize);
}

ReassembledUpload Reassemble(const std::vector<std::string>& datagrams) {
    ReassembledUpload upload;
    if (datagrams.size() < 2) return upload;
    const std::string& start = datagrams.front();
    // The start packet has its kind in byte 0, number 0 in bytes 1 and 2, the content length in 3
    // to 6, the digest from 7 and the signature from 23. The size is checked first because the
    // other checks read at fixed places.
    if (start.size() != kUploadStartBytes || start[0] != kPacketStart || BigEndian(start, 1, 2) != 0 ||
        start.substr(23) != kUploadSignature) {
        return upload;
    }
    upload.announcedLength = BigEndian(start, 3, 4);
    std::memcpy(upload.announcedDigest.data(), start.data() + 7, upload.announcedDigest.size());
    // The index is also the packet number expected. With five datagrams the data packets must be
    // 1, 2 and 3 and the end packet 4, so a repeated or missing packet ends the work early, with
    // the content gathered up to then.
    for (std::size_t i = 1; i + 1 < datagrams.size(); ++i) {
        const std::string& data = datagrams[i];
        // The length field must equal the bytes that follow the head, and must not exceed the most
        // a packet may carry.
        if (data.size() < kUploadHeadBytes || data[0] != kPacketData || BigEndian(data, 1, 2) != i ||
            BigEndian(data, 3, 2) != data.size() - kUploadHeadBytes || data.size() - kUploadHeadBytes > kUploadDataBytes) {
            return upload;
        }
        upload.content += data.substr(kUploadHeadBytes);
    }
    const std::string& end = datagrams.back();
    // Reached only when all data packets passed; the end packet is a bare head that continues the
    // numbering and announces zero bytes.
    upload.wellFormed = end.size() == kUploadHeadBytes && end[0] == kPacketEnd &&
                        BigEndian(end, 1, 2) == datagrams.size() - 1 && BigEndian(end, 3, 2) == 0;
    return upload;
}

}  // namespace velmora::client::testing
