/*
 * Measures the request rate and latency of an HTTP server on loopback. Measure opens one client
 * per connection and gives each its own thread; after the warm-up the threads wait until all are
 * ready, then send until told to stop. One failed exchange sets a shared flag that ends the whole
 * round with ok false. The request builders return complete HTTP text, which Exchange sends
 * unchanged.
 */
#include "soap_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace velmora::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Requests each connection sends before the clock starts.
constexpr int kWarmUpRequests = 50;

}  // namespace

// A failed connect leaves m_fd at -1, which shows up as a false result from the first Exchange.
CKeepAliveClient::CKeepAliveClient(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(m_fd);
        m_fd = -1;
        return;
    }
    const int one = 1;
    // Without this, small writes could be held back until earlier data is acknowledged, which
    // would distort the latencies.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

CKeepAliveClient::~CKeepAliveClient() {
    if (m_fd >= 0) close(m_fd);
}

bool CKeepAliveClient::Exchange(const std::string& request) {
    // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a SIGPIPE that
    // ends the benchmark. A partial send counts as a failure.
    if (m_fd < 0 ||
        send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return false;
    }
    // Only one request is under way at a time, so nothing of a later reply can be lost here.
    m_buffer.clear();
    for (;;) {
        const std::size_t end = m_buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            const char* length = strcasestr(m_buffer.c_str(), "Content-Length:");
            if (!length) return false;
            // 4 is the blank line's length and 15 that of "Content-Length:". For a header ending
            // at offset 34 with length 2, total is 34 + 4 + 2 = 40 bytes.
            const std::size_t total = end + 4 + std::strtoull(length + 15, nullptr, 10);
            // The status is checked only once the whole reply is in, so the next exchange starts
            // at a reply boundary.
            if (m_buffer.size() >= total) return m_buffer.compare(0, 12, "HTTP/1.1 200") == 0;
        }
        pollfd waiter{m_fd, POLLIN, 0};
        // The 10 s limit applies to each wait for data, not to the whole reply.
        if (poll(&waiter, 1, 10000) <= 0) return false;
        char chunk[65536];
        const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

Figures Measure(int port, const std::string& request, std::chrono::milliseconds duration, int connections) {
    std::vector<std::unique_ptr<CKeepAliveClient>> clients;
    for (int c = 0; c < connections; ++c) clients.push_back(std::make_unique<CKeepAliveClient>(port));
    // One list per thread, so recording a latency needs no lock.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::atomic<bool> failed{false};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            CKeepAliveClient& client = *clients[static_cast<std::size_t>(c)];
            for (int i = 0; i < kWarmUpRequests && !failed; ++i) {
                if (!client.Exchange(request)) failed = true;
            }
            // Counted even after a failed warm-up; otherwise the main thread would wait forever.
            ++ready;
            while (!go) std::this_thread::yield();
            std::vector<double>& mine = latencies[static_cast<std::size_t>(c)];
            while (!stop && !failed) {
                const auto before = Clock::now();
                if (!client.Exchange(request)) failed = true;
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            }
        });
    }
    while (ready < connections) std::this_thread::yield();
    // Read before go is set, so no timed request starts ahead of the clock.
    const Clock::time_point started = Clock::now();
    go = true;
    std::this_thread::sleep_for(duration);
    stop = true;
    for (std::thread& thread : threads) thread.join();
    // Taken after the joins, because requests under way at stop are still finished and counted.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (failed) return {};
    std::vector<double> all;
    for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
    if (all.empty()) return {};
    std::sort(all.begin(), all.end());
    // Indexes into the sorted latencies: 200 samples give 100 for p50 and 198 for p99.
    return {static_cast<double>(all.size()) / seconds, all[all.size() / 2], all[all.size() * 99 / 100], all.back(),
            true};
}

std::string SoapRequest(const std::string& method, const std::string& operation) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + operation +
        "</soap:Body></soap:Envelope>";
    // HTTP/1.1 keeps the connection open by default, so no Connection header is needed.
    return "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nSOAPAction: \"http://opcfoundation.org/webservices/XMLDA/1.0/" + method + "\"\r\n\r\n" + body;
}

std::string ReadRequest(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names go in unescaped, so they must already be valid inside an XML attribute. The handle
        // is the name's index.
        list += "<Items ItemName=\"" + names[i] + "\" ClientItemHandle=\"" + std::to_string(i) + "\"/>";
    }
    return SoapRequest("Read", "<Read><Options ReturnItemTime=\"true\" ReturnItemName=\"true\"/><ItemList>" + list +
                                   "</ItemList></Read>");
}

void Print(const char* name, const Figures& figures) {
    if (!figures.ok) {
        std::printf("%-40s failed\n", name);
        return;
    }
    std::printf("%-40s %10.0f req/s   p50 %8.1f us   p99 %8.1f us   max %9.1f us\n", name, figures.perSecond,
                figures.p50Us, figures.p99Us, figures.maxUs);
}

void PrintRatio(const char* name, double ours, double peer, double goal) {
    // A peer without a rate gives ratio 0 instead of a division by zero.
    const double ratio = peer > 0 ? ours / peer : 0;
    std::printf("%-52s %8.2fx   (goal >= %.1fx: %s)\n", name, ratio, goal, ratio >= goal ? "met" : "NOT met");
}

}  // namespace velmora::bench
