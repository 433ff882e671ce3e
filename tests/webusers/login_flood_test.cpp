// Wrong logins from many client addresses at once against the real program,
// while the administrator logs in: a check waiting for its turn never answers
// that the password was wrong.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "http_client.h"
#include "soap_texts.h"
#include "web_users_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
namespace wt = www::test;

constexpr int kFloodAddresses = 64;

enum class Answer { kLoggedIn, kRefused, kBusy, kOther };

Answer LoginAnswer(const wt::HttpReply& reply) {
    if (reply.status == 503) return Answer::kBusy;
    if (reply.status != 200) return Answer::kOther;
    return wt::HeaderOf(reply, "Set-Cookie").find("VelmoraSession=") == 0 ? Answer::kLoggedIn : Answer::kRefused;
}

// Clients on addresses of their own, each trying a new name after every answer.
class CWrongLoginFlood {
public:
    explicit CWrongLoginFlood(int port) {
        for (int i = 0; i < kFloodAddresses; ++i) {
            m_clients.emplace_back([this, port, i] {
                const std::string address = "127.0.0." + std::to_string(i + 2);
                for (int n = 0; !m_stop;) {
                    const std::string name = std::string("guess").append(std::to_string(i)).append("-").append(
                        std::to_string(n));
                    const Answer answer = LoginAnswer(wt::RawExchangeFrom(
                        address, port, wt::PostRequest("/goform/GetUser", UserXml("GetUser", name, "wrong")), 60000));
                    if (answer == Answer::kRefused && n == 0) ++m_failedAddresses;
                    if (answer != Answer::kRefused && answer != Answer::kBusy) ++m_odd;
                    if (answer == Answer::kRefused) ++n;
                }
            });
        }
    }
    ~CWrongLoginFlood() {
        m_stop = true;
        for (std::thread& client : m_clients) client.join();
    }
    // Addresses whose first guess was checked and refused.
    int FailedAddresses() const { return m_failedAddresses; }
    int Odd() const { return m_odd; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failedAddresses{0};
    std::atomic<int> m_odd{0};
    std::vector<std::thread> m_clients;
};

TEST_F(WebUsersRunTimeTest, ARightLoginDuringAFloodOfWrongOnesIsLetInOrToldToRetry) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    const std::string right = UserXml("GetUser", "admin", kAdminPassword);
    // An address that failed before the flood.
    ASSERT_EQ(LoginAnswer(wt::RawExchangeFrom("127.0.0.200", m_webPort,
                                              wt::PostRequest("/goform/GetUser", UserXml("GetUser", "admin", "x")),
                                              60000)),
              Answer::kRefused);

    CWrongLoginFlood flood(m_webPort);
    // Every flooding address has failed by now.
    const auto floodStart = std::chrono::steady_clock::now();
    while (flood.FailedAddresses() < kFloodAddresses && std::chrono::steady_clock::now() - floodStart < 120s) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GE(flood.FailedAddresses(), kFloodAddresses) << "the flood is not in place";
    struct Case {
        const char* address;
        bool letIn;  // else let in or told to retry
    };
    const Case cases[] = {
        {"127.0.0.1", true},    // the loopback address goes first
        {"127.0.0.100", true},  // an address without failures goes before the failing ones
        {"127.0.0.200", false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            const Answer answer =
                LoginAnswer(wt::RawExchangeFrom(c.address, m_webPort, wt::PostRequest("/goform/GetUser", right), 60000));
            if (c.letIn) {
                EXPECT_EQ(answer, Answer::kLoggedIn) << c.address;
            } else {
                EXPECT_TRUE(answer == Answer::kLoggedIn || answer == Answer::kBusy) << c.address;
            }
        }
    }
    EXPECT_EQ(flood.Odd(), 0);
}

}  // namespace
}  // namespace velmora::testing
