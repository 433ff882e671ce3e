/*
 * One thread runs a poll loop over the listener and its clients and serves requests one at a time
 * through libmodbus. Reads are answered from m_registers; a well-formed register write is answered
 * against m_scratch and queued in m_pending with a due time, and a later pass of the loop copies
 * it into m_registers. The test's setters, getters and waits share this state with the loop under
 * m_mutex, and m_changed wakes the waits. Start has to succeed before there is a port to connect
 * to.
 */
#include "delayed_device.h"

#include "support/libmodbus_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace velmora::testing {
namespace {

constexpr int kEntries = 1000;
constexpr int kIdlePollMs = 20;
constexpr int kWriteSingleRegister = 0x06;
constexpr int kWriteMultipleRegisters = 0x10;

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

// The registers a write request sets; none for another request or a malformed one.
std::optional<CDelayedDevice::Write> WriteOf(const uint8_t* pdu, int length) {
    // Address, then value, both high byte first: 06 00 0A 01 F4 sets register 10 to 500.
    if (length >= 5 && pdu[0] == kWriteSingleRegister) return CDelayedDevice::Write{Word(pdu + 1), {Word(pdu + 3)}};
    if (length < 6 || pdu[0] != kWriteMultipleRegisters) return std::nullopt;
    const int count = Word(pdu + 3);
    // The byte count must match the register count and the data must all be there, which keeps the
    // loop below inside the received bytes: two registers need pdu[5] == 4 and a length of at
    // least 10.
    if (pdu[5] != count * 2 || length < 6 + count * 2) return std::nullopt;
    CDelayedDevice::Write write{Word(pdu + 1), {}};
    for (int i = 0; i < count; ++i) write.values.push_back(Word(pdu + 6 + 2 * i));
    return write;
}

}  // namespace

CDelayedDevice::CDelayedDevice()
    : m_registers(modbus_mapping_new(kEntries, kEntries, kEntries, kEntries)),
      m_scratch(modbus_mapping_new(kEntries, kEntries, kEntries, kEntries)) {
    for (int i = 0; i < kEntries; ++i) m_registers->tab_registers[i] = static_cast<uint16_t>(0x1000 + i);
}

CDelayedDevice::~CDelayedDevice() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The loop uses the listener, the context and both mappings, so it must have ended before they
    // are released. After a failed Start there is no thread to join.
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) ::close(m_listener);
    if (m_context) modbus_free(m_context);
    modbus_mapping_free(m_registers);
    modbus_mapping_free(m_scratch);
}

bool CDelayedDevice::Start() {
    m_context = modbus_new_tcp("127.0.0.1", 0);
    if (!m_context || !m_registers || !m_scratch) return false;
    m_listener = drivers::testing::ListenOnLoopback(m_context, m_port);
    if (m_listener < 0) return false;
    // Started last, so the loop finds the context and the listener already set.
    m_thread = std::thread(&CDelayedDevice::Loop, this);
    return true;
}

void CDelayedDevice::SetApplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_applyDelay = delay;
}

void CDelayedDevice::SetReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_replyDelay = delay;
}

void CDelayedDevice::SetHolding(uint16_t address, const std::vector<uint16_t>& values) {
    std::lock_guard lock(m_mutex);
    // Values that would land past register 999 are dropped: three values at 998 set only 998 and
    // 999.
    for (size_t i = 0; i < values.size() && address + i < kEntries; ++i) m_registers->tab_registers[address + i] = values[i];
}

std::vector<CDelayedDevice::Write> CDelayedDevice::Writes() {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

bool CDelayedDevice::WaitForReads(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // Counted from now, so earlier reads do not help: with 7 answered and a count of 2, the wait
    // ends at 9.
    const size_t target = m_reads + count;
    return m_changed.wait_for(lock, limit, [&] { return m_reads >= target; });
}

std::vector<uint16_t> CDelayedDevice::Holding(uint16_t address, int count) {
    std::lock_guard lock(m_mutex);
    return {m_registers->tab_registers + address, m_registers->tab_registers + address + count};
}

bool CDelayedDevice::WaitForTaken(const Write& write, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] {
        // A write is in m_writes as soon as it is received; only equal counts show that none is
        // still queued.
        return m_taken == m_writes.size() && std::find(m_writes.begin(), m_writes.end(), write) != m_writes.end();
    });
}

int CDelayedDevice::PollTimeoutMs() {
    std::lock_guard lock(m_mutex);
    if (m_pending.empty()) return kIdlePollMs;
    // Rounded up, so 0.4 ms left polls for 1 ms instead of spinning on a timeout of 0 until the
    // write is due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_pending.front().due -
                                                                   std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, kIdlePollMs));
}

void CDelayedDevice::TakeDueWrites() {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Strictly first in, first out: a write queued later with a shorter delay waits behind the
    // front one, so registers change in order of arrival.
    while (!m_pending.empty() && m_pending.front().due <= now) {
        const Write& write = m_pending.front().write;
        for (size_t i = 0; i < write.values.size() && write.address + i < kEntries; ++i) {
            m_registers->tab_registers[write.address + i] = write.values[i];
        }
        m_pending.pop_front();
        ++m_taken;
    }
    m_changed.notify_all();
}

bool CDelayedDevice::ServeOne(int socket) {
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(m_context, socket);
    const int length = modbus_receive(m_context, query);
    if (length < 0) return errno == ETIMEDOUT;
    if (length == 0) return true;
    const int header = modbus_get_header_length(m_context);
    std::chrono::milliseconds replyDelay;
    {
        // Copied so that the mutex is free during the sleep and the test can go on calling the
        // device.
        std::lock_guard lock(m_mutex);
        replyDelay = m_replyDelay;
    }
    std::this_thread::sleep_for(replyDelay);  // the device's own pace, not a wait of the test
    // Held across reply and bookkeeping: a test that already has the reply and calls Writes()
    // blocks until the write is recorded.
    std::lock_guard lock(m_mutex);
    const std::optional<Write> write = WriteOf(query + header, length - header);
    if (!write) {
        modbus_reply(m_context, query, length, m_registers);
        ++m_reads;
        m_changed.notify_all();
        return true;
    }
    // Acknowledged now, taken later.
    modbus_reply(m_context, query, length, m_scratch);
    m_writes.push_back(*write);
    m_pending.push_back({std::chrono::steady_clock::now() + m_applyDelay, *write});
    m_changed.notify_all();
    return true;
}

void CDelayedDevice::Loop() {
    std::vector<int> clients;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) break;
        }
        TakeDueWrites();
        std::vector<pollfd> entries{{m_listener, POLLIN, 0}};
        for (int fd : clients) entries.push_back({fd, POLLIN, 0});
        if (::poll(entries.data(), entries.size(), PollTimeoutMs()) <= 0) continue;
        if (entries[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) clients.push_back(client);
        }
        for (size_t i = 1; i < entries.size(); ++i) {
            // A hang-up or error also sets revents; ServeOne then fails to receive and the socket
            // is closed here. Erasing from clients is harmless, as the loop walks entries.
            if (!entries[i].revents || ServeOne(entries[i].fd)) continue;
            ::close(entries[i].fd);
            std::erase(clients, entries[i].fd);
        }
    }
    for (int fd : clients) ::close(fd);
}

}  // namespace velmora::testing
