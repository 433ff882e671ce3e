// Per-request failures of one address are told at most once a minute, with
// how many there were; each address is told on its own.
#include <gtest/gtest.h>

#include "web/address_failures.h"

namespace velmora::www::test {
namespace {

using namespace std::chrono_literals;

TEST(AddressFailuresTest, EachAddressIsToldOnceAPauseWithItsCount) {
    CAddressFailures::TimePoint now{};
    CAddressFailures failures([&] { return now; });
    const struct {
        std::chrono::seconds at;
        const char* address;
        const char* told;  // empty: nothing
    } steps[] = {
        {0s, "10.0.0.1", "cut (10.0.0.1)"},
        {1s, "10.0.0.1", ""},
        {2s, "10.0.0.2", "cut (10.0.0.2)"},
        {30s, "10.0.0.1", ""},
        {59s, "10.0.0.1", ""},
        {60s, "10.0.0.1", "cut (10.0.0.1, 4 failed requests since its last line)"},
        {61s, "10.0.0.2", ""},
        {119s, "10.0.0.1", ""},
        {120s, "10.0.0.1", "cut (10.0.0.1, 2 failed requests since its last line)"},
        // A failure after a quiet minute is told as a first one.
        {300s, "10.0.0.1", "cut (10.0.0.1)"},
        {301s, "10.0.0.1", ""},
    };
    for (const auto& step : steps) {
        now = CAddressFailures::TimePoint{} + step.at;
        const std::optional<std::string> line = failures.Failed(step.address, "cut");
        EXPECT_EQ(line.value_or(""), step.told) << step.at.count() << " s " << step.address;
    }
}

TEST(AddressFailuresTest, FailuresHeldBackAreToldOnceAtTheEnd) {
    CAddressFailures::TimePoint now{};
    CAddressFailures failures([&] { return now; });
    failures.Failed("10.0.0.1", "cut");
    failures.Failed("10.0.0.1", "first held");
    failures.Failed("10.0.0.1", "last held");
    failures.Failed("10.0.0.2", "told at once");
    EXPECT_EQ(failures.TakeUntold(), std::vector<std::string>{"last held (10.0.0.1, 2 failed requests since its last line)"});
    EXPECT_TRUE(failures.TakeUntold().empty());
}

TEST(AddressFailuresTest, AFloodOfAddressesKeepsTheRecordsBounded) {
    CAddressFailures::TimePoint now{};
    CAddressFailures failures([&] { return now; });
    for (std::size_t i = 0; i < 3 * CAddressFailures::kMaxAddresses; ++i) {
        now += 1ms;
        EXPECT_TRUE(failures.Failed("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), "cut"));
    }
    // The latest address is still held back within its pause.
    EXPECT_FALSE(failures.Failed("10.1.11.255", "cut"));
}

}  // namespace
}  // namespace velmora::www::test
