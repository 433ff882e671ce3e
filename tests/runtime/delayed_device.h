#pragma once
// A Modbus TCP device on 127.0.0.1 that, like many PLCs and their
// communication modules, acknowledges a register write at once but takes it
// into its registers only a while later; it may also answer every request
// late. It records every write it receives and counts the reads it answers.
// Holding registers 0-999, register n starting as 0x1000 + n.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <modbus.h>

namespace velmora::testing {

class CDelayedDevice {
public:
    struct Write {
        uint16_t address = 0;  // from 0
        std::vector<uint16_t> values;
        bool operator==(const Write&) const = default;
    };

    CDelayedDevice();
    ~CDelayedDevice();
    CDelayedDevice(const CDelayedDevice&) = delete;
    CDelayedDevice& operator=(const CDelayedDevice&) = delete;

    // False when it cannot listen.
    bool Start();
    uint16_t Port() const { return m_port; }
    // Writes received from now on are taken this long after they arrived.
    void SetApplyDelay(std::chrono::milliseconds delay);
    // Requests from now on are answered this long after they arrived.
    void SetReplyDelay(std::chrono::milliseconds delay);
    // Sets registers as the device's own program would.
    void SetHolding(uint16_t address, const std::vector<uint16_t>& values);

    std::vector<Write> Writes();
    // True once `count` more read requests were answered after the call began:
    // with one master polling, a value set before the call has then reached it.
    bool WaitForReads(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(15));

    std::vector<uint16_t> Holding(uint16_t address, int count);
    // True once the write was received and every write received so far was
    // taken (a master may send a write again when its reply comes late).
    bool WaitForTaken(const Write& write, std::chrono::milliseconds limit = std::chrono::seconds(15));

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        Write write;
    };
    void Loop();
    // Answers one request; false when the connection is gone.
    bool ServeOne(int socket);
    void TakeDueWrites();
    int PollTimeoutMs();

    modbus_t* m_context = nullptr;
    modbus_mapping_t* m_registers = nullptr;
    modbus_mapping_t* m_scratch = nullptr;  // takes the writes the replies are built from
    int m_listener = -1;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::milliseconds m_applyDelay{0};
    std::chrono::milliseconds m_replyDelay{0};
    size_t m_reads = 0;
    std::vector<Write> m_writes;
    std::deque<Pending> m_pending;
    size_t m_taken = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace velmora::testing
