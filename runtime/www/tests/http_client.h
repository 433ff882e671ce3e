#pragma once
// Test clients: raw bytes over a loopback socket, and curl.
#include <string>
#include <vector>

namespace velmora::www::test {

struct HttpReply {
    std::string raw;      // everything received
    std::string head;     // status line and headers, up to the blank line
    std::string body;
    int status = 0;
    bool complete = false;  // the announced Content-Length arrived
};

HttpReply ParseReply(const std::string& raw);

// A TCP connection to 127.0.0.1 (TCP_NODELAY), from the source address when
// one is given, with a receive buffer of that size when one is given; -1 on failure.
int ConnectLoopback(int port, const std::string& sourceAddress = {}, int receiveBuffer = 0);
// A header value of a parsed reply (name in any case), empty when missing.
std::string HeaderOf(const HttpReply& reply, const std::string& name);

// Sends the bytes on a new connection and reads one reply (until its
// Content-Length is in, the peer closes, or the deadline passes).
HttpReply RawExchange(int port, const std::string& request, int timeoutMs = 5000);
// The same from a client socket bound to the source address (e.g. "127.0.0.2").
HttpReply RawExchangeFrom(const std::string& sourceAddress, int port, const std::string& request,
                          int timeoutMs = 5000);

// One keep-alive connection that carries several requests.
class CHttpConnection {
public:
    explicit CHttpConnection(int port, const std::string& sourceAddress = {});
    ~CHttpConnection();
    bool IsOpen() const { return m_socket >= 0; }
    HttpReply Exchange(const std::string& request, int timeoutMs = 5000);
    // Sends bytes without waiting for a reply (a client that stops half-way).
    bool Send(const std::string& bytes);

private:
    int m_socket = -1;
    std::string m_pending;
};

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not start or did not exit
    std::string output;
};
// Runs a program found on the PATH with its arguments (no shell); its standard
// output, with standard error mixed in when asked.
ProgramRun RunProgram(std::vector<std::string> args, bool withErrors = false);

// Runs curl with the arguments (no shell); its standard output.
std::string RunCurl(const std::vector<std::string>& args);

}  // namespace velmora::www::test
