#pragma once
// Keep-alive HTTP clients for the SOAP benchmarks: one request after another
// on each connection, several connections at once.
#include <chrono>
#include <string>
#include <vector>

namespace velmora::bench {

class CKeepAliveClient {
public:
    explicit CKeepAliveClient(int port);
    ~CKeepAliveClient();
    CKeepAliveClient(const CKeepAliveClient&) = delete;
    CKeepAliveClient& operator=(const CKeepAliveClient&) = delete;
    // Sends one request and reads its "200" reply; false on any failure.
    bool Exchange(const std::string& request);

private:
    int m_fd = -1;
    std::string m_buffer;
};

struct Figures {
    double perSecond = 0;  // all connections together
    double p50Us = 0;
    double p99Us = 0;
    double maxUs = 0;
    bool ok = false;
};

// Each of the connections sends the request again and again for the duration,
// after a warm-up.
Figures Measure(int port, const std::string& request, std::chrono::milliseconds duration, int connections = 1);

// "POST /soap" with the XML-DA SOAPAction of the method and the envelope.
std::string SoapRequest(const std::string& method, const std::string& operation);
// A Read of the names, with item times and names.
std::string ReadRequest(const std::vector<std::string>& names);

void Print(const char* name, const Figures& figures);
// "ours / peer" with the goal beside it.
void PrintRatio(const char* name, double ours, double peer, double goal);

}  // namespace velmora::bench
