#include "frames/frame_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// The texts as frames were always written: "%.2X " per byte, or the character
// alone for a printable byte under ShowASCII.
std::string FormattedByteByByte(const std::vector<uint8_t>& bytes, bool showAscii) {
    std::string text;
    for (const uint8_t b : bytes) {
        if (showAscii && std::isgraph(b)) {
            text += static_cast<char>(b);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%.2X ", b);
            text += hex;
        }
    }
    return text;
}

TEST(FrameMonitor, ListsEveryByteValueAsPrintfDid) {
    std::vector<uint8_t> every(256);
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<uint8_t>(i);
    for (const bool showAscii : {false, true}) {
        CFrameMonitor monitor;
        monitor.SetShowAscii(showAscii);
        monitor.AddServerRx(every.data(), static_cast<int>(every.size()));
        monitor.AddDriverTx("P.C.D.", every.data() + 200, 56);
        EXPECT_EQ(monitor.ServerFrames().slots[0].text, FormattedByteByByte(every, showAscii));
        EXPECT_EQ(monitor.DriverFrames().slots[0].text,
                  FormattedByteByByte({every.begin() + 200, every.end()}, showAscii));
    }
}

// A frame keeps the ShowASCII it came with, as its text always did.
TEST(FrameMonitor, TextFollowsTheSettingTheFrameCameWith) {
    CFrameMonitor monitor;
    const uint8_t bytes[] = {0x41, 0x0D};
    monitor.AddServerTx(bytes, 2);
    monitor.SetShowAscii(true);
    monitor.AddServerTx(bytes, 2);
    const auto snapshot = monitor.ServerFrames();
    EXPECT_EQ(snapshot.slots[0].text, "41 0D ");
    EXPECT_EQ(snapshot.slots[1].text, "A0D ");
    EXPECT_EQ(snapshot.slots[2].text, "");
    EXPECT_EQ(snapshot.slots[2].time, "");
}

// Writers and readers at once, as server threads and the web thread run them.
TEST(FrameMonitor, WritersAndReadersAtOnce) {
    CFrameMonitor monitor;
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&monitor, w] {
            const std::vector<uint8_t> frame(static_cast<size_t>(8 + w), static_cast<uint8_t>(w));
            for (int i = 0; i < 5000; ++i) monitor.AddServerRx(frame.data(), static_cast<int>(frame.size()));
        });
    }
    for (int r = 0; r < 500; ++r) {
        for (const CFrameSlot& slot : monitor.ServerFrames().slots) {
            if (slot.text.empty()) continue;
            const uint8_t first = static_cast<uint8_t>(std::stoi(slot.text.substr(0, 2), nullptr, 16));
            EXPECT_EQ(slot.text, FormattedByteByByte(std::vector<uint8_t>(8u + first, first), false));
        }
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(monitor.ServerFrames().nextId, 20000u);
}

// Writers fill their slots without a ring lock; a reader still sees every
// listed id in its own slot, as when each frame was added under one lock, and
// gets its copy while writers flood the ring.
TEST(FrameMonitor, ListedIdsFindTheirOwnFramesWhileWritersRun) {
    CFrameMonitor monitor;
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&monitor, &done] {
            const uint8_t byte = 0x11;
            while (!done) monitor.AddServerTx(&byte, 1);
        });
    }
    int mismatches = 0;
    for (int r = 0; r < 2000 && mismatches == 0; ++r) {
        const CFrameMonitor::Snapshot snapshot = monitor.ServerFrames();
        const uint32_t listed = std::min<uint32_t>(snapshot.nextId, CFrameRing::kSlots);
        for (uint32_t id = snapshot.nextId - listed; id != snapshot.nextId; ++id) {
            const CFrameSlot& slot = snapshot.slots[id % CFrameRing::kSlots];
            EXPECT_EQ(slot.id, id) << "read " << r;
            EXPECT_EQ(slot.text, "11 ");
            if (slot.id != id) ++mismatches;
        }
    }
    done = true;
    for (auto& writer : writers) writer.join();
}

TEST(FrameMonitor, TextsInHexOrWithPrintableCharacters) {
    CFrameMonitor monitor;
    const uint8_t bytes[] = {0x41, 0x42, 0x20, 0x0D, 0x01};
    EXPECT_EQ(monitor.FrameText(bytes, 5), "41 42 20 0D 01 ");
    monitor.SetShowAscii(true);
    EXPECT_EQ(monitor.FrameText(bytes, 5), "AB20 0D 01 ");
    EXPECT_EQ(monitor.FrameText(bytes, 0), "");
    EXPECT_EQ(monitor.FrameText(bytes, -3), "");
}

TEST(FrameMonitor, LongFramesAreCutAt4096Bytes) {
    CFrameMonitor monitor;
    const std::vector<uint8_t> frame(5000, 0xAB);
    monitor.AddServerRx(frame.data(), static_cast<int>(frame.size()));
    const auto snapshot = monitor.ServerFrames();
    EXPECT_EQ(snapshot.slots[0].text.size(), 4096u * 3);
    EXPECT_EQ(snapshot.slots[0].prefix, "(RX) ");
}

TEST(FrameMonitor, RingKeepsTheLastTenWithRunningIds) {
    CFrameMonitor monitor;
    for (uint8_t i = 0; i < 25; ++i) monitor.AddDriverTx("P.C.D.", &i, 1);
    const auto snapshot = monitor.DriverFrames();
    EXPECT_EQ(snapshot.nextId, 25u);
    for (uint32_t index = 0; index < 10; ++index) {
        const CFrameSlot& slot = snapshot.slots[index];
        EXPECT_GE(slot.id, 15u);
        EXPECT_EQ(slot.id % 10, index);
    }
    EXPECT_EQ(snapshot.slots[4].id, 24u);
    EXPECT_EQ(snapshot.slots[4].text, "18 ");
    EXPECT_EQ(snapshot.slots[4].prefix, "P.C.D.(TX) ");
    const std::string& time = snapshot.slots[4].time;  // "2026-12-16T12:46:43"
    ASSERT_EQ(time.size(), 19u) << time;
    EXPECT_EQ(time[4], '-');
    EXPECT_EQ(time[10], 'T');
    EXPECT_EQ(time[16], ':');
}

TEST(FrameMonitor, PrefixesAndEmptyFrames) {
    CFrameMonitor monitor;
    monitor.AddDriverRx("", nullptr, 0);       // a driver frame of length 0 still takes a slot
    monitor.AddServerTx(nullptr, 0);           // a server frame of length 0 is ignored
    const uint8_t b = 1;
    monitor.AddServerTx(&b, 1);
    EXPECT_EQ(monitor.DriverFrames().nextId, 1u);
    EXPECT_EQ(monitor.DriverFrames().slots[0].prefix, "(RX) ");
    EXPECT_EQ(monitor.ServerFrames().nextId, 1u);
    EXPECT_EQ(monitor.ServerFrames().slots[0].prefix, "(TX) ");
}

// Adds one frame holding `byte` on a thread of its own, which then ends.
void AddOnThreadOfItsOwn(CFrameMonitor& monitor, uint8_t byte) {
    std::thread([&monitor, byte] { monitor.AddServerRx(&byte, 1); }).join();
}

std::string HexOf(uint32_t byte) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%.2X ", byte);
    return hex;
}

// Every thread adds to a lane of its own; the lists still hold the frames of
// all threads, ended ones too, in the order they came, and a frame keeps its
// id from one reading to the next.
TEST(FrameMonitor, FramesOfManyThreadsListedInTheOrderTheyCame) {
    CFrameMonitor monitor;
    CFrameMonitor::Snapshot earlier;
    for (uint8_t i = 0; i < 25; ++i) {
        if (i % 3 == 0) {
            monitor.AddServerRx(&i, 1);
        } else {
            AddOnThreadOfItsOwn(monitor, i);
        }
        if (i == 12) earlier = monitor.ServerFrames();
    }
    const CFrameMonitor::Snapshot later = monitor.ServerFrames();
    ASSERT_EQ(earlier.nextId, 13u);
    ASSERT_EQ(later.nextId, 25u);
    using Listed = std::pair<const CFrameMonitor::Snapshot*, uint32_t>;  // and the first id listed
    for (const auto& [snapshot, first] : {Listed{&earlier, 3}, Listed{&later, 15}}) {
        for (uint32_t id = first; id != snapshot->nextId; ++id) {
            const CFrameSlot& slot = snapshot->slots[id % CFrameRing::kSlots];
            EXPECT_EQ(slot.id, id);
            EXPECT_EQ(slot.text, HexOf(id)) << "frame " << id;
        }
    }
}

// A day of connections: thousands of server threads come, add their request and
// reply, and end, four at a time, while the web thread reads the lists. Lanes of
// ended threads are taken again, and the lists keep counting and the last ten.
TEST(FrameMonitor, ThousandsOfShortLivedThreadsKeepTheListsRight) {
    CFrameMonitor monitor;
    constexpr uint32_t kRounds = 750;
    constexpr uint32_t kThreadsPerRound = 4;
    for (uint32_t round = 0; round < kRounds; ++round) {
        std::vector<std::thread> connections;
        for (uint32_t t = 0; t < kThreadsPerRound; ++t) {
            connections.emplace_back([&monitor] {
                const uint8_t request = 0x03, reply = 0x83;
                monitor.AddServerRx(&request, 1);
                monitor.AddServerTx(&reply, 1);
            });
        }
        for (std::thread& connection : connections) connection.join();
        if (round % 50 == 0) {
            EXPECT_EQ(monitor.ServerFrames().nextId, (round + 1) * kThreadsPerRound * 2);
        }
    }
    const CFrameMonitor::Snapshot last = monitor.ServerFrames();
    ASSERT_EQ(last.nextId, kRounds * kThreadsPerRound * 2);
    for (uint32_t id = last.nextId - CFrameRing::kSlots; id != last.nextId; ++id) {
        const CFrameSlot& slot = last.slots[id % CFrameRing::kSlots];
        EXPECT_EQ(slot.id, id);
        EXPECT_TRUE(slot.text == "03 " || slot.text == "83 ") << slot.text;
    }
}

// A thread that added frames may outlive the monitor and go on with another.
TEST(FrameMonitor, ThreadsOutliveTheMonitorsTheyAddedTo) {
    auto first = std::make_unique<CFrameMonitor>();
    CFrameMonitor second;
    const uint8_t byte = 7;
    std::atomic<int> step{0};
    std::thread adder([&] {
        first->AddServerTx(&byte, 1);
        step = 1;
        while (step != 2) std::this_thread::yield();
        second.AddServerTx(&byte, 1);
    });
    while (step != 1) std::this_thread::yield();
    EXPECT_EQ(first->ServerFrames().nextId, 1u);
    first.reset();
    step = 2;
    adder.join();
    EXPECT_EQ(second.ServerFrames().slots[0].text, "07 ");
}

TEST(FrameRing, GetSlotFallsBackToSlotZero) {
    CFrameRing ring;
    ring.SlotFor(0).id = 100;
    ring.SlotFor(3).id = 103;
    EXPECT_EQ(ring.GetSlot(12).id, 100u);
    EXPECT_EQ(ring.GetSlot(3).id, 103u);
    EXPECT_EQ(ring.GetSlot(65536 + 3).id, 103u);
}

}  // namespace
}  // namespace velmora
