#pragma once
// A SOAP client at one address on a keep-alive connection, opened again when
// the runtime closed it: Subscribe, refresh and cancel of one memory tag.
#include <memory>
#include <string>

#include "http_client.h"
#include "soap_texts.h"

namespace velmora::bench {

class CSubscriber {
public:
    CSubscriber(int port, std::string address) : m_port(port), m_address(std::move(address)) {}

    // The new handle of a subscription to "M1" with a ping rate of an hour, empty when refused.
    std::string Subscribe() {
        const std::string reply = Exchange("Subscribe", "<Subscribe SubscriptionPingRate=\"3600\"><ItemList>"
                                                        "<Items ItemName=\"M1\"/></ItemList></Subscribe>");
        const std::string key = "ServerSubHandle=\"";
        const std::size_t at = reply.find(key);
        if (at == std::string::npos) return {};
        const std::size_t start = at + key.size();
        return reply.substr(start, reply.find('"', start) - start);
    }

    // True when the refresh answered the subscription as live.
    bool Refresh(const std::string& handle) {
        const std::string reply =
            Exchange("SubscriptionPolledRefresh", "<SubscriptionPolledRefresh><ServerSubHandles>" + handle +
                                                      "</ServerSubHandles></SubscriptionPolledRefresh>");
        return reply.find("<RItemList") != std::string::npos &&
               reply.find("InvalidServerSubHandles") == std::string::npos;
    }

    void Cancel(const std::string& handle) {
        Exchange("SubscriptionCancel", "<SubscriptionCancel ServerSubHandle=\"" + handle + "\"/>");
    }

private:
    // The reply's body, empty when none came.
    std::string Exchange(const std::string& method, const std::string& inner) {
        const std::string request = www::test::PostRequest("/soap/" + method, www::test::Envelope(inner));
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_connection || !m_connection->IsOpen()) {
                m_connection = std::make_unique<www::test::CHttpConnection>(m_port, m_address);
            }
            const www::test::HttpReply reply = m_connection->Exchange(request, 30000);
            if (reply.complete) return reply.body;
            m_connection.reset();
        }
        return {};
    }

    const int m_port;
    const std::string m_address;
    std::unique_ptr<www::test::CHttpConnection> m_connection;
};

}  // namespace velmora::bench
