#pragma once
// A serial port opened exclusively through termios, with reads and writes that a
// wake from another thread ends at once.
#include <cstddef>
#include <cstdint>
#include <string>

namespace slavekit {

struct SerialSettings {
    uint32_t baudRate = 9600;
    int dataBits = 8;
    int stopBits = 0;  // 0 one, 1 one and a half, 2 two
    int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
};

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort() { Close(); }
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens an existing device for reading and writing, not shared.
    bool Open(const std::string& path);
    // Raw mode with the given line settings and no flow control.
    bool Configure(const SerialSettings& settings);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to max bytes: returns once max have arrived, when gapMs passes
    // between two bytes (0: no gap limit), after totalMs in all, or on a wake.
    size_t Read(uint8_t* buffer, size_t max, int gapMs, int totalMs);
    // Writes every byte; false when the time-out passed or a wake came first.
    bool WriteAll(const uint8_t* bytes, size_t length, int totalMs);
    // Drops what waits in the transmit and receive queues.
    void Purge();
    // Ends every current and later wait; for stopping the reader thread.
    void Wake();

private:
    // Waits for the events on the port; false on time-out, wake or failure.
    bool WaitFor(short events, int timeoutMs);

    int m_fd = -1;
    int m_wakeFd = -1;
};

}  // namespace slavekit
