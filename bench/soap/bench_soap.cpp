// Usage: bench_soap [requests per case]
// Serves XML-DA Read from an in-memory tag set and compares it with an empty
// civetweb handler in the same run, each over one keep-alive connection.
#include <arpa/inet.h>
#include <civetweb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "web/web_server.h"
#include "xmlda/xml_da_methods.h"

namespace {

using namespace velmora::www;
using Clock = std::chrono::steady_clock;

class CBenchSource : public IXmlDaSource {
public:
    explicit CBenchSource(int tags) {
        for (int i = 0; i < tags; ++i) {
            XmlDaItem item;
            item.itemType = item.valueType = item.value.type = 6;
            item.value.real = i * 0.5;
            item.valueText = std::to_string(i) + ".5";
            item.quality = 192;
            item.timeStamp = "2024-05-06T07:08:09";
            m_tags["Drv.Ch.Dev.Tag" + std::to_string(i)] = item;
        }
    }
    std::optional<XmlDaItem> FindItem(std::string_view name) override {
        const auto found = m_tags.find(name);
        if (found == m_tags.end()) return std::nullopt;
        return found->second;
    }
    bool QueueValueWrite(std::string_view, std::string_view) override { return false; }
    std::vector<XmlDaBrowseElement> ListBranches(std::string_view) override { return {}; }
    std::vector<XmlDaBrowseElement> ListItems(std::string_view) override { return {}; }
    XmlDaStatus Status() override { return {"VelmoraRunTime", "2024-05-06T07:00:00", "bench"}; }

private:
    std::map<std::string, XmlDaItem, std::less<>> m_tags;
};

class CKeepAliveClient {
public:
    explicit CKeepAliveClient(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
        const int one = 1;
        if (m_fd >= 0) setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~CKeepAliveClient() {
        if (m_fd >= 0) close(m_fd);
    }
    // Sends one request and reads its reply; false on any failure.
    bool Exchange(const std::string& request) {
        if (m_fd < 0 || send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            return false;
        }
        m_buffer.clear();
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                const char* length = strcasestr(m_buffer.c_str(), "Content-Length:");
                if (!length) return false;
                const std::size_t total = end + 4 + std::strtoull(length + 15, nullptr, 10);
                if (m_buffer.size() >= total) return m_buffer.compare(0, 12, "HTTP/1.1 200") == 0;
            }
            pollfd waiter{m_fd, POLLIN, 0};
            if (poll(&waiter, 1, 5000) <= 0) return false;
            char chunk[65536];
            const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    std::string m_buffer;
};

struct Figures {
    double perSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
    bool ok = false;
};

Figures Measure(int port, const std::string& request, int count) {
    CKeepAliveClient client(port);
    for (int i = 0; i < count / 10 + 1; ++i) {
        if (!client.Exchange(request)) return {};
    }
    std::vector<double> latencies;
    latencies.reserve(count);
    const auto started = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto before = Clock::now();
        if (!client.Exchange(request)) return {};
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::sort(latencies.begin(), latencies.end());
    return {count / seconds, latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], true};
}

std::string ReadRequest(int items) {
    std::string list;
    for (int i = 0; i < items; ++i) {
        list += "<Items ItemName=\"Drv.Ch.Dev.Tag" + std::to_string(i) + "\" ClientItemHandle=\"" + std::to_string(i) + "\"/>";
    }
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Read><Options ReturnItemTime=\"true\" "
        "ReturnItemName=\"true\"/><ItemList>" + list + "</ItemList></Read></soap:Body></soap:Envelope>";
    return "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nSOAPAction: \"http://opcfoundation.org/webservices/XMLDA/1.0/Read\"\r\n\r\n" + body;
}

int EmptyHandler(mg_connection* connection) {
    static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    mg_write(connection, kReply, sizeof kReply - 1);
    return 200;
}

void Print(const char* name, const Figures& figures) {
    if (!figures.ok) {
        std::printf("%-28s failed\n", name);
        return;
    }
    std::printf("%-28s %10.0f req/s   p50 %8.1f us   p99 %8.1f us\n", name, figures.perSecond, figures.p50Us,
                figures.p99Us);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    CBenchSource source(100);
    CXmlDaService service(source);
    CFormTable forms;
    DefineXmlDaMethods(forms, service);
    WebServerOptions options;
    options.port = 0;
    options.portRetries = 0;
    options.bindAddress = "127.0.0.1";
    options.webRoot = "/nonexistent";
    CWebServer server(forms, options);
    if (!server.Start()) {
        std::fprintf(stderr, "web server did not start\n");
        return 1;
    }

    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.begin_request = EmptyHandler;
    const char* settings[] = {"listening_ports", "127.0.0.1:0", "enable_keep_alive", "yes", "tcp_nodelay", "1",
                              "num_threads", "8", nullptr};
    mg_context* empty = mg_start(&callbacks, nullptr, settings);
    mg_server_port ports[1];
    if (!empty || mg_get_server_ports(empty, 1, ports) < 1) {
        std::fprintf(stderr, "empty civetweb server did not start\n");
        return 1;
    }

    std::printf("%d requests per case, one keep-alive connection\n", count);
    const Figures bare = Measure(ports[0].port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", count);
    const Figures one = Measure(server.BoundPort(), ReadRequest(1), count);
    const Figures hundred = Measure(server.BoundPort(), ReadRequest(100), count);
    Print("empty civetweb handler", bare);
    Print("XML-DA Read, 1 item", one);
    Print("XML-DA Read, 100 items", hundred);
    if (bare.ok && one.ok && hundred.ok) {
        std::printf("cost against the empty handler: 1 item x%.2f, 100 items x%.2f (req/s ratio)\n",
                    bare.perSecond / one.perSecond, bare.perSecond / hundred.perSecond);
    }
    mg_stop(empty);
    return bare.ok && one.ok && hundred.ok ? 0 : 1;
}
