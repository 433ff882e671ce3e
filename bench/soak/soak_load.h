#pragma once
// Load generators for the soak benchmark: threads that repeat a request and
// time it, connections that stay half-open, and a watch on a script's counter.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that each repeat a request (true when it succeeded) until stopped;
// the latencies of successful requests are kept when asked to.
class CRequestLoop {
public:
    using Request = std::function<bool()>;
    // makeRequest is called once per thread, on that thread.
    CRequestLoop(int threads, std::function<Request()> makeRequest, std::chrono::milliseconds pause, bool keepLatencies);
    ~CRequestLoop();
    void Stop();
    // Latencies in microseconds, taken out and cleared.
    std::vector<double> TakeLatencies();
    long Failures() const { return m_failures; }
    long Successes() const { return m_successes; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_failures{0};
    std::atomic<long> m_successes{0};
    std::mutex m_mutex;
    std::vector<double> m_latencies;
    std::vector<std::thread> m_threads;
};

// Connections that send the start of a request and then nothing; one that the
// server closes is opened again.
class CHalfOpenConnections {
public:
    CHalfOpenConnections(int port, int count, std::vector<unsigned char> start);
    ~CHalfOpenConnections();
    long Reopened() const { return m_reopened; }

private:
    void Hold();
    int Open() const;

    const int m_port;
    const std::vector<unsigned char> m_start;
    std::vector<int> m_sockets;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_reopened{0};
    std::thread m_thread;
};

// Reads the script's counter register every period. A value unchanged from the
// answer that first showed it to a later question means no run in between; a
// stall is such a time of at least one period, counted once however long.
class CScriptWatch {
public:
    CScriptWatch(int modbusPort, int modbusAddr, std::chrono::milliseconds period);
    ~CScriptWatch();
    long Readings() const { return m_readings; }
    long Gaps() const { return m_gaps; }
    long LongestUnchangedMs() const { return m_longestUnchangedMs; }
    long Failures() const { return m_failures; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_readings{0};
    std::atomic<long> m_gaps{0};
    std::atomic<long> m_longestUnchangedMs{0};
    std::atomic<long> m_failures{0};
    std::thread m_thread;
};

double Percentile(std::vector<double> values, double fraction);
