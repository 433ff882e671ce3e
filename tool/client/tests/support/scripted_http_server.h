#pragma once
// A tiny HTTP peer on 127.0.0.1 for transport tests: it reads each request
// (head and Content-Length body), keeps its bytes, and answers with the
// scripted pieces, then closes or keeps the connection open as told.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::client::testing {

struct ScriptedReply {
    std::vector<std::string> pieces;  // sent one by one
    std::chrono::milliseconds gap{0};  // pause between pieces
    bool closeAfter = true;           // otherwise the connection stays open until the server stops
    bool readRequest = true;          // otherwise the reply goes out without reading anything
};

class CScriptedHttpServer {
public:
    explicit CScriptedHttpServer(ScriptedReply reply);
    ~CScriptedHttpServer();
    CScriptedHttpServer(const CScriptedHttpServer&) = delete;
    CScriptedHttpServer& operator=(const CScriptedHttpServer&) = delete;

    int Port() const { return m_port; }
    // The requests received so far, each as its bytes.
    std::vector<std::string> Requests();

private:
    void Run();
    void Serve(int fd);
    bool Sleep(std::chrono::milliseconds time) const;

    ScriptedReply m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// "HTTP/1.1 200 OK" with Content-Length and the body.
std::string OkReply(const std::string& body);

}  // namespace velmora::client::testing
