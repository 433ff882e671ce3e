// Poll devices against a recording fake transport that answers from a
// register bank: packet planning, decoding, failures and writes.
#include "framework/poll_device.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "framework/checksum.h"
#include "support/simulated_slave.h"
#include "support/tag_probe.h"

namespace velmora::drivers {
namespace {

using testing::CDeviceProbe;
using testing::CSimulatedSlave;
using testing::CTagProbe;
using testing::Report;
using testing::SeenRequest;

// One device with unit 1 on a simulated slave, set up from a plugin's profile. Tests prepare the
// slave's banks, add tags, call Poll or WriteValue, then read the slave's request list and the
// probes. The device is built on a reference to io and is declared after it, so it is destroyed
// first.
class DeviceRig {
public:
    explicit DeviceRig(PluginId plugin, uint32_t writeDelayMs = 0) {
        const CPluginProfile& profile = GetPluginProfile(plugin);
        // The sinks are filled before the channel io receives them.
        testing::InstallProbeSinks(m_sinks);
        // The slave speaks MBAP for an MBAP profile and RTU for every other one.
        auto slave = std::make_unique<CSimulatedSlave>(profile.framing == FrameKind::kMbap ? FrameKind::kMbap : FrameKind::kRtu);
        // The raw pointer is taken before the move below empties the local one. From then on io
        // owns the slave, and the pointer is good for as long as io lives.
        this->slave = slave.get();
        io = std::make_unique<CChannelIo>(std::move(slave), MakeFraming(profile.framing, profile.revision.framing),
                                          profile.revision, m_sinks);
        device = std::make_unique<CPollDevice>(*io, 1, 0, writeDelayMs, &deviceProbe);
    }

    // Returns null for a refused tag. A refused tag still takes up a probe, so the index for Probe
    // counts the calls of Add and not the tags of the device.
    CPollTag* Add(int area, const char* text, uint16_t type) {
        // A deque keeps its elements in place when it grows at the end. In a vector, a later Add
        // could move the probes and leave earlier tags with dangling pointers.
        probes.emplace_back();
        return device->AddTag(area, text, type, &probes.back());
    }
    CTagProbe& Probe(size_t index) { return probes[index]; }

    CSimulatedSlave* slave = nullptr;
    std::unique_ptr<CChannelIo> io;
    CDeviceProbe deviceProbe;
    std::unique_ptr<CPollDevice> device;
    std::deque<CTagProbe> probes;

private:
    CNotifySinks m_sinks;
};

// The fields are unit, function, start address, quantity and data. A read has no data; for the
// single writes with function 5 or 6 the quantity field holds the value written.
SeenRequest Read(uint8_t function, uint16_t start, uint16_t quantity) { return {1, function, start, quantity, {}}; }

// The text holds an address counted from 1, while requests count from 0: "11" is read at address
// 10. A suffix such as .WO may follow it.
struct TagSpec {
    int area;
    const char* text;
    uint16_t type;
};

// The two packet limits apply separately: registers to the register lists and bits to the bit
// lists. The expected requests are compared in order.
struct PlanCase {
    const char* name;
    std::vector<TagSpec> tags;
    PacketParameters registers;
    PacketParameters bits;
    std::vector<SeenRequest> expected;
};

TEST(PacketPlanner, GivesExactlyTheExpectedRequests) {
    const PacketParameters regs = kDefaultRegisterPackets;
    const PacketParameters bits = kDefaultBitPackets;
    // A packet splits when the next tag lies too far away or when the whole would grow too long.
    // With a span of 10, a tag at address 0 and a four-register tag at 8 would need 12 registers,
    // so they split. A write-only tag does not bridge a gap: with a gap of 5, the tag at address 5
    // would otherwise join 0 and 10. The lists go out as coils, discrete inputs, input registers
    // and holding registers, in whatever order the tags came.
    const PlanCase cases[] = {
        {"gap within default", {{3, "1", 2}, {3, "2", 2}, {3, "11", 2}}, regs, bits, {Read(3, 0, 11)}},
        {"gap 5 splits", {{3, "1", 2}, {3, "2", 2}, {3, "11", 2}}, {5, 120}, bits, {Read(3, 0, 2), Read(3, 10, 1)}},
        {"double spans four", {{3, "1", 7}, {3, "2", 2}}, regs, bits, {Read(3, 0, 4)}},
        {"span 10 splits", {{3, "1", 2}, {3, "11", 2}}, {32, 10}, bits, {Read(3, 0, 1), Read(3, 10, 1)}},
        {"span counts the last registers", {{3, "1", 2}, {3, "9", 7}}, {32, 10}, bits, {Read(3, 0, 1), Read(3, 8, 4)}},
        {"write-only never read", {{3, "1", 2}, {3, "6.WO", 2}, {3, "11", 2}}, {5, 120}, bits,
         {Read(3, 0, 1), Read(3, 10, 1)}},
        {"only write-only", {{3, "50.WO", 2}}, regs, bits, {}},
        {"list order", {{3, "1", 2}, {2, "1", 2}, {1, "1", 1}, {0, "1", 1}}, regs, bits,
         {Read(1, 0, 1), Read(2, 0, 1), Read(4, 0, 1), Read(3, 0, 1)}},
        {"holding areas share a list", {{5, "7", 1}, {3, "5", 2}, {4, "6", 4}}, regs, bits, {Read(3, 4, 3)}},
        {"coil areas share a list", {{6, "3", 1}, {0, "1", 1}}, regs, bits, {Read(1, 0, 3)}},
        {"bit gap 64 joins", {{0, "1", 1}, {0, "65", 1}}, regs, bits, {Read(1, 0, 65)}},
        {"bit gap 65 splits", {{0, "1", 1}, {0, "66", 1}}, regs, bits, {Read(1, 0, 1), Read(1, 65, 1)}},
        {"bit span 80", {{0, "1", 1}, {0, "41", 1}, {0, "81", 1}}, regs, bits, {Read(1, 0, 41), Read(1, 80, 1)}},
        {"string reads 64 registers", {{3, "1", 8}, {3, "33", 2}}, regs, bits, {Read(3, 0, 64)}},
        {"mixed types", {{2, "10", 6}, {2, "1", 3}, {2, "20", 7}}, regs, bits, {Read(4, 0, 23)}},
    };
    for (const auto& c : cases) {
        DeviceRig rig(PluginId::kNetFrame);
        rig.device->SetWordPacketParameter(c.registers.maxGap, c.registers.maxSpan);
        rig.device->SetBitPacketParameter(c.bits.maxGap, c.bits.maxSpan);
        for (const auto& tag : c.tags) ASSERT_NE(rig.Add(tag.area, tag.text, tag.type), nullptr) << c.name;
        // One poll sends each packet of the plan once, since the slave answers, so the slave's
        // request list is the plan itself.
        rig.device->Poll();
        EXPECT_EQ(rig.slave->Requests(), c.expected) << c.name;
    }
}

// Areas 3, 4 and 5 share one list, sorted by address across areas. Tag a at address 1 moves to the
// front although it came second; b and c both have address 4 and stay in the order they were
// added.
TEST(PollDevice, KeepsTagsSortedAndEqualAddressesInArrivalOrder) {
    DeviceRig rig(PluginId::kNetFrame);
    CPollTag* b = rig.Add(3, "5", 2);
    CPollTag* a = rig.Add(4, "2", 2);
    CPollTag* c = rig.Add(5, "5", 1);
    const auto& list = rig.device->Tags(TagList::kHoldingRegisters);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].get(), a);
    EXPECT_EQ(list[1].get(), b);
    EXPECT_EQ(list[2].get(), c);
    EXPECT_TRUE(rig.device->RemoveTag(b));
    // The second removal is refused because the pointer is no longer in the list.
    EXPECT_FALSE(rig.device->RemoveTag(b));
    EXPECT_EQ(rig.device->Tags(TagList::kHoldingRegisters).size(), 2u);
}

// The limits come from the profile: kNetFrame takes areas 0 to 6, kNetMbap refuses area 6, and
// kNetText refuses area 4. Addresses run from 1 to 65536, which fills the 16-bit range from 0 to
// 65535, so "0" and "65537" are both just outside.
TEST(PollDevice, RefusesAreasAndAddressesPerRevision) {
    DeviceRig newer(PluginId::kNetFrame);
    DeviceRig mbap(PluginId::kNetMbap);
    DeviceRig older(PluginId::kNetText);
    EXPECT_NE(newer.Add(4, "1", 2), nullptr);
    EXPECT_NE(newer.Add(6, "1", 1), nullptr);
    EXPECT_EQ(newer.Add(7, "1", 1), nullptr);
    EXPECT_EQ(newer.Add(-1, "1", 1), nullptr);
    EXPECT_EQ(newer.Add(3, "0", 2), nullptr);
    EXPECT_EQ(newer.Add(3, "65537", 2), nullptr);
    EXPECT_EQ(mbap.Add(6, "1", 1), nullptr);
    EXPECT_NE(mbap.Add(5, "1", 1), nullptr);
    EXPECT_EQ(older.Add(4, "1", 2), nullptr);
    const CPollTag* wo = older.Add(3, "100.WO", 2);
    ASSERT_NE(wo, nullptr);
    // The suffix does not disturb the address, 100 less 1, and write-only does not count as a
    // modifier.
    EXPECT_EQ(wo->Address(), 99);
    EXPECT_EQ(wo->Modifier(), 0u);
    // Bit tags of the older revision are Boolean whatever type they were given.
    EXPECT_EQ(older.Add(0, "1", kTypeWord)->DataType(), kTypeBoolean);
    EXPECT_EQ(newer.Add(0, "1", kTypeWord)->DataType(), kTypeWord);
}

struct DecodeCase {
    const char* name;
    int area;
    const char* text;
    uint16_t type;
    std::vector<uint16_t> registers;  // from the tag's address on
    TagValue expected;
};

// Sets the whole 64-bit raw field, so the bytes above a narrower value are 0.
TagValue Of(uint16_t type, uint64_t raw) {
    TagValue value;
    value.type = type;
    value.value.raw = raw;
    return value;
}
// The bit patterns are kept, not the numbers: 1.5f becomes 0x3FC00000 in the lower half of the raw
// field.
TagValue OfFloat(float f) { return Of(kTypeFloat, std::bit_cast<uint32_t>(f)); }
TagValue OfDouble(double d) { return Of(kTypeDouble, std::bit_cast<uint64_t>(d)); }

TEST(PollDevice, DecodesByDataTypeAndModifier) {
    // Wider values have their lowest word first: 0x5678, 0x1234 is 0x12345678. SUM adds ten times
    // the upper half to the lower one: 0x1234 gives 18 * 10 + 52 = 232, and the words 7, 3 give
    // 37. For a float the lower word counts tenths: 12 + 5 / 10 = 12.5. BCD reads the hex digits
    // as decimal ones. The mask text is binary: &100 is 4, and 0x1234 & 4 is 4, or 1 for a
    // Boolean.
    const DecodeCase cases[] = {
        {"dword low word first", 3, "101", kTypeDWord, {0x5678, 0x1234}, Of(kTypeDWord, 0x12345678)},
        {"long", 2, "101", kTypeLong, {0xFFFF, 0xFFFF}, Of(kTypeLong, 0xFFFFFFFF)},
        {"word", 3, "1", kTypeWord, {0x1234}, Of(kTypeWord, 0x1234)},
        {"short", 3, "1", kTypeShort, {0xFFFE}, Of(kTypeShort, 0xFFFE)},
        {"hibyte", 3, "1.HIBYTE", kTypeWord, {0x1234}, Of(kTypeWord, 0x12)},
        {"lobyte", 3, "1.LOBYTE", kTypeWord, {0x1234}, Of(kTypeWord, 0x34)},
        {"sum", 3, "1.SUM", kTypeWord, {0x1234}, Of(kTypeWord, 232)},
        {"bcd", 3, "1.BCD", kTypeWord, {0x1234}, Of(kTypeWord, 1234)},
        {"mask", 3, "1.&100", kTypeWord, {0x1234}, Of(kTypeWord, 4)},
        {"boolean mask", 3, "1.&100", kTypeBoolean, {0x1234}, Of(kTypeBoolean, 1)},
        {"boolean clear", 4, "1", kTypeBoolean, {0}, Of(kTypeBoolean, 0)},
        {"dword sum", 3, "1.SUM", kTypeDWord, {7, 3}, Of(kTypeDWord, 37)},
        {"dword bcd", 3, "1.BCD", kTypeDWord, {0x5678, 0x1234}, Of(kTypeDWord, 12345678)},
        {"float", 3, "1", kTypeFloat, {0x0000, 0x3FC0}, OfFloat(1.5f)},
        {"float sum", 3, "1.SUM", kTypeFloat, {5, 12}, OfFloat(12.5f)},
        {"double lowest word first", 3, "1", kTypeDouble, {0, 0, 0, 0x3FF8}, OfDouble(1.5)},
        {"coil as word", 0, "1", kTypeWord, {1}, Of(kTypeWord, 1)},
        {"coil as float", 0, "1", kTypeFloat, {1}, OfFloat(1.0f)},
        {"discrete input", 1, "1", kTypeBoolean, {1}, Of(kTypeBoolean, 1)},
    };
    for (const auto& c : cases) {
        DeviceRig rig(PluginId::kNetFrame);
        const CPollTag* tag = rig.Add(c.area, c.text, c.type);
        ASSERT_NE(tag, nullptr) << c.name;
        // Puts the same values in all four banks, so one loop serves every area and the tag's area
        // picks the bank that is read.
        for (size_t i = 0; i < c.registers.size(); ++i) {
            const auto at = static_cast<uint16_t>(tag->Address() + i);
            rig.slave->holding[at] = rig.slave->input[at] = c.registers[i];
            rig.slave->coils[at] = rig.slave->discrete[at] = static_cast<uint8_t>(c.registers[i]);
        }
        rig.device->Poll();
        const auto reports = rig.Probe(0).Reports();
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_EQ(reports[0].quality, kQualityGood) << c.name;
        EXPECT_EQ(reports[0].value.type, c.expected.type) << c.name;
        // Compares just the bytes that belong to the type, because the rest of the union says
        // nothing about the value. The choice relies on the numeric order of the type constants up
        // to kTypeShort; double and Boolean are picked out before that comparison.
        const size_t width = c.type == kTypeDouble ? 8 : c.type == kTypeBoolean ? 1 : c.type <= kTypeShort ? 2 : 4;
        EXPECT_EQ(std::memcmp(&reports[0].value.value, &c.expected.value, width), 0) << c.name;
    }
}

TEST(PollDevice, ReadsAndWritesStringsAs64Registers) {
    DeviceRig rig(PluginId::kNetFrame, 1);
    CPollTag* tag = rig.Add(3, "11", kTypeString);
    const char text[] = "Pump 7";
    // Packs two characters into a register with the first one in the high byte: "Pu" becomes
    // 0x5075 at address 10. The array has 7 bytes with its terminator, so the last register gets
    // the terminator and a 0 in place of a character past the end.
    for (size_t i = 0; i < sizeof text; i += 2)
        rig.slave->holding[10 + i / 2] = static_cast<uint16_t>((text[i] << 8) | (i + 1 < sizeof text ? text[i + 1] : 0));
    rig.device->Poll();
    ASSERT_EQ(rig.slave->Requests(), std::vector<SeenRequest>{Read(3, 10, 64)});
    EXPECT_EQ(rig.Probe(0).Last().text, "Pump 7");
    EXPECT_EQ(rig.Probe(0).Last().quality, kQualityGood);

    char fan[] = "Fan";
    TagValue value;
    value.type = kTypeString;
    value.value.text = fan;
    rig.slave->ClearRequests();
    // A three-letter text still writes the full 64 registers. The second request is the read-back,
    // and the report with "Fan" comes from it.
    EXPECT_EQ(rig.device->WriteValue(*tag, value), 1);
    ASSERT_EQ(rig.slave->Requests().size(), 2u);
    EXPECT_EQ(rig.slave->Requests()[0].quantity, 64);
    EXPECT_EQ(rig.Probe(0).Last().text, "Fan");
}

// The Word at address 0 and the DWord at 1 share one packet, so a single lost reply fails both
// tags.
TEST(PollDevice, FailedPacketReportsEachTagOnceWithItsLastRawValue) {
    DeviceRig rig(PluginId::kNetFrame);
    rig.Add(3, "1", kTypeWord);
    rig.Add(3, "2", kTypeDWord);
    rig.slave->holding[0] = 77;
    rig.device->Poll();
    // From here on the slave takes requests but does not answer, so the second poll counts as a
    // request without a good reply.
    rig.slave->silent = true;
    rig.device->Poll();
    const auto first = rig.Probe(0).Reports();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].quality, kQualityBad);
    EXPECT_EQ(first[1].value.type, kTypeWord);
    // The bad report repeats 77 from the first poll and keeps the tag's type, so a client still
    // sees the last known value beside the bad quality.
    EXPECT_EQ(first[1].value.value.word, 77);
    EXPECT_EQ(rig.Probe(1).Reports().size(), 2u);
    EXPECT_EQ(rig.device->RequestCount(), 2u);
    EXPECT_EQ(rig.device->GoodReplyCount(), 1u);
    // The device probe hears of a failed exchange too: two received entries for one good reply.
    EXPECT_EQ(rig.deviceProbe.Received().size(), 2u);
}

// Addresses 0 and 499 fall into two packets. Both tags turn bad although neither packet was sent,
// so the failure must not stop at the first packet.
TEST(PollDevice, ConnectionFailureReportsTheWholeListWithoutSending) {
    DeviceRig rig(PluginId::kNetFrame);
    rig.Add(3, "1", kTypeWord);
    rig.Add(3, "500", kTypeWord);
    rig.slave->connectable = false;
    rig.device->Poll();
    EXPECT_TRUE(rig.slave->Requests().empty());
    EXPECT_EQ(rig.Probe(0).Last().quality, kQualityBad);
    EXPECT_EQ(rig.Probe(1).Last().quality, kQualityBad);
}

// A device that cannot be reached counts one failure for every tag of every
// list in each poll, however its tags fall into packets.
TEST(PollDevice, UnreachableDeviceReportsEveryTagOfEveryList) {
    struct Case {
        PluginId plugin;
        size_t reportsAfterFourPolls;
    };
    // kNetMbap holds back bad quality until the fourth failure in a row, so four polls give a
    // single report. A tag counted twice in a poll, or skipped in one, would change that number;
    // the other two profiles report in each poll.
    for (const Case c : {Case{PluginId::kNetFrame, 4}, Case{PluginId::kNetMbap, 1}, Case{PluginId::kSerialFrame, 4}}) {
        DeviceRig rig(c.plugin);
        rig.Add(0, "1", kTypeBoolean);
        rig.Add(3, "1", kTypeWord);
        rig.Add(3, "500", kTypeWord);
        rig.slave->connectable = false;
        for (int poll = 0; poll < 4; ++poll) rig.device->Poll();
        EXPECT_TRUE(rig.slave->Requests().empty());
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rig.Probe(i).Count(), c.reportsAfterFourPolls) << GetPluginProfile(c.plugin).name << " tag " << i;
            if (rig.Probe(i).Count() != 0) {
                EXPECT_EQ(rig.Probe(i).Last().quality, kQualityBad);
            }
        }
    }
}

// A log callback that calls into the channel io again, from another thread,
// and waits for that call; the io's open state is the test's.
struct ReenteringLog {
    // The members are static because the log callback is a plain function without an object. The
    // test sets io before the first call that can log.
    static inline CChannelIo* io = nullptr;
    static inline int lines = 0;
    static inline std::future<bool> reentered;
    static inline bool reenteredDuringTheCallback = false;

    static void OnLog(void*, int, const char*) {
        ++lines;
        // The call comes from another thread because a recursive mutex would let the same thread
        // in again and hide a lock that is still held.
        reentered = std::async(std::launch::async, [] { return io->OpenConnection(); });
        // The wait is limited: a lock held across the callback would keep the other thread from
        // finishing, and the flag would end up false instead of the test hanging here.
        reenteredDuringTheCallback = reentered.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
};

TEST(ChannelIo, LogsWhyItCannotOpenOnceWithoutALockHeldAcrossTheCallback) {
    CNotifySinks sinks;
    sinks.SetLog(&ReenteringLog::OnLog);
    auto slave = std::make_unique<CSimulatedSlave>(FrameKind::kRtu);
    // Set before the slave moves into the io, because the local pointer is empty afterwards.
    slave->connectable = false;
    CChannelIo io(std::move(slave), MakeFraming(FrameKind::kRtu), GetPluginProfile(PluginId::kNetFrame).revision,
                  sinks);
    ReenteringLog::io = &io;
    EXPECT_FALSE(io.OpenConnection());
    // Shows that the callback ran at all; calling get below on an empty future would not be valid.
    ASSERT_TRUE(ReenteringLog::reentered.valid());
    EXPECT_TRUE(ReenteringLog::reenteredDuringTheCallback) << "the call from the callback waited for a lock";
    // The inner call fails for the same reason as the outer one and logs nothing more. If it did
    // log, the callback would start yet another call.
    EXPECT_FALSE(ReenteringLog::reentered.get());
    EXPECT_FALSE(io.OpenConnection());
    EXPECT_EQ(ReenteringLog::lines, 1) << "once while the reason stays";
}

// Without a transaction identifier a failed packet waits out a late reply
// before the next request; an exception reply or a good one does not. A
// device that sent nothing back is not asked for its second packet; one that
// sent a bad frame is.
TEST(PollDevice, WaitsOutALateReplyOnlyWithoutTransactionIds) {
    enum class Reply { kGood, kNone, kException, kBadChecksum };
    struct Case {
        const char* name;
        PluginId plugin;
        Reply reply;
        // How often the io lets a late reply pass. With two packets in the plan, a bad checksum
        // gives 2 waits, since the device did answer and the second packet follows. Silence gives
        // 1 wait and drops the second packet.
        int waits;
        size_t requests;
    };
    const Case cases[] = {
        {"rtu silent", PluginId::kNetFrame, Reply::kNone, 1, 1},
        {"rtu bad checksum", PluginId::kNetFrame, Reply::kBadChecksum, 2, 2},
        {"rtu good", PluginId::kNetFrame, Reply::kGood, 0, 2},
        {"rtu exception", PluginId::kNetFrame, Reply::kException, 0, 2},
        {"mbap silent", PluginId::kDgramMbap, Reply::kNone, 0, 1},
    };
    for (const Case& c : cases) {
        DeviceRig rig(c.plugin);
        // Addresses 0 and 499 are too far apart for one packet, so each poll plans two requests.
        rig.Add(3, "1", kTypeWord);
        rig.Add(3, "500", kTypeWord);
        rig.slave->silent = c.reply == Reply::kNone;
        if (c.reply == Reply::kException) {
            rig.slave->tamper = [](std::vector<uint8_t>& frame) {
                // Turns the reply into a well-formed exception: function 3 becomes 0x83, followed
                // by code 2. The CRC is computed anew, or the case would test a bad checksum
                // instead.
                frame = {frame[0], static_cast<uint8_t>(frame[1] | 0x80), 2};
                const uint16_t crc = Crc16(frame);
                frame.push_back(static_cast<uint8_t>(crc & 0xFF));
                frame.push_back(static_cast<uint8_t>(crc >> 8));
            };
        }
        // Flipping every bit of the last CRC byte makes a mismatch certain, whatever the data.
        if (c.reply == Reply::kBadChecksum) rig.slave->tamper = [](std::vector<uint8_t>& frame) { frame.back() ^= 0xFF; };
        rig.device->Poll();
        EXPECT_EQ(rig.slave->LateReplyWaits(), c.waits) << c.name;
        EXPECT_EQ(rig.slave->Requests().size(), c.requests) << c.name;
    }
}

// The log remembers the last refusal by function and address. A repeat gives no text, a new
// exception code does, and the text counts addresses from 1, so 99 reads as 100.
TEST(RefusalLog, LogsEachPacketsRefusalOnceUntilItChangesOrReads) {
    CRefusalLog log;
    EXPECT_EQ(log.Refused(1, 3, 99, 2), "unit 1 refuses reading holding registers from address 100: "
                                        "exception 2, illegal data address");
    EXPECT_EQ(log.Refused(1, 3, 99, 2), std::nullopt);
    // The same address under another function is a different packet and has its own entry.
    EXPECT_EQ(log.Refused(1, 1, 99, 2), "unit 1 refuses reading coils from address 100: "
                                        "exception 2, illegal data address");
    EXPECT_EQ(log.Refused(1, 3, 99, 4), "unit 1 refuses reading holding registers from address 100: "
                                        "exception 4, server device failure");
    // A good answer forgets the refusal, so the same exception code is logged again afterwards.
    log.Answered(3, 99);
    EXPECT_NE(log.Refused(1, 3, 99, 4), std::nullopt);
    EXPECT_EQ(ExceptionText(200), "exception 200, unknown exception");
}

// Both tags lie in one packet of 10 registers. The first tag is bad too, although its own register
// did arrive: a packet is decoded whole or not at all.
TEST(PollDevice, ShortDataPartFailsThePacket) {
    DeviceRig rig(PluginId::kNetFrame);
    rig.Add(3, "1", kTypeWord);
    rig.Add(3, "10", kTypeWord);
    // A well-formed reply that carries only the first register.
    rig.slave->tamper = [](std::vector<uint8_t>& reply) {
        // Keeps unit and function, claims 2 data bytes and carries exactly those. With a matching
        // CRC and byte count, the reply is wrong in nothing but its length against the request.
        std::vector<uint8_t> shorter{reply[0], reply[1], 2, reply[3], reply[4]};
        const uint16_t crc = Crc16(shorter);
        shorter.push_back(static_cast<uint8_t>(crc & 0xFF));
        shorter.push_back(static_cast<uint8_t>(crc >> 8));
        reply = shorter;
    };
    rig.device->Poll();
    EXPECT_EQ(rig.Probe(0).Last().quality, kQualityBad);
    EXPECT_EQ(rig.Probe(1).Last().quality, kQualityBad);
    EXPECT_EQ(rig.device->GoodReplyCount(), 0u);
}

using Frame = std::vector<uint8_t>;
using FrameEdit = std::function<void(Frame&)>;

// A tamper for the simulated slave that edits the unit, function code and data
// of each reply, then closes the frame again as its kind does (MBAP length, CRC).
FrameEdit Respelled(FrameKind kind, FrameEdit edit) {
    // The edit is captured by value because the returned tamper runs long after this function has
    // ended.
    return [kind, edit](Frame& reply) {
        if (kind == FrameKind::kMbap) {
            // Drops the six bytes before the unit, so an edit finds unit, function code and byte
            // count at 0, 1 and 2 for both kinds.
            Frame body(reply.begin() + 6, reply.end());
            edit(body);
            // The transaction identifier stays as it was, so the reply still pairs with its
            // request. The length is written as one byte, which holds for bodies of up to 255
            // bytes.
            reply = {reply[0], reply[1], 0, 0, 0, static_cast<uint8_t>(body.size())};
            reply.insert(reply.end(), body.begin(), body.end());
            return;
        }
        // Takes the old CRC off before the edit, so bytes appended by the edit land in the data
        // and the new CRC covers them.
        reply.erase(reply.end() - 2, reply.end());
        edit(reply);
        const uint16_t crc = Crc16(reply);
        reply.push_back(static_cast<uint8_t>(crc & 0xFF));
        reply.push_back(static_cast<uint8_t>(crc >> 8));
    };
}

// Each reply goes out one request late. The first request gets a stray byte,
// so the device counts as answering and its next packet is still asked for.
FrameEdit Late() {
    // The swap sends out the frame held so far and keeps the current one: request 1 gets the
    // single byte 0, request 2 gets reply 1, and so on. The shared pointer makes copies of this
    // function object work on the same held frame.
    return [held = std::make_shared<Frame>(Frame{0x00})](Frame& reply) { std::swap(*held, reply); };
}

// The tamper is a factory because the frame has to be closed according to the kind of the plugin
// under test.
struct ForeignCase {
    const char* name;
    std::function<FrameEdit(FrameKind)> tamper;
    bool checkedOnWrites;  // the write echo has no byte count
};

// Two packets that differ in function code and length: an input DWord and a
// holding Word, each with a value no other register holds.
TEST(PollDevice, RepliesThatDoNotAnswerTheRequestAreNeverDecoded) {
    const auto spoil = [](FrameEdit edit) { return [edit](FrameKind kind) { return Respelled(kind, edit); }; };
    // XOR with 7 swaps functions 3 and 4, so each reply claims to answer the other packet. The
    // longer reply raises its byte count along with its data, so it is consistent in itself and
    // can be refused only by comparing it with the request.
    const ForeignCase cases[] = {
        {"other unit", spoil([](Frame& body) { body[0] = 2; }), true},
        {"other function", spoil([](Frame& body) { body[1] ^= 7; }), true},
        {"one register more", spoil([](Frame& body) { body[2] += 2; body.insert(body.end(), {0x77, 0x77}); }), false},
        {"late", [](FrameKind) { return Late(); }, false},
    };
    for (const PluginId plugin : {PluginId::kNetFrame, PluginId::kDgramMbap, PluginId::kNetMbap}) {
        const CPluginProfile& profile = GetPluginProfile(plugin);
        for (const auto& c : cases) {
            const std::string name = std::string(profile.name) + " " + c.name;
            DeviceRig rig(plugin);
            rig.Add(2, "1", kTypeDWord);
            CPollTag* word = rig.Add(3, "1", kTypeWord);
            // With the low word first, the DWord reads 0x6C6C4865. It differs from 1234, so a
            // value decoded from the wrong packet would show.
            rig.slave->input[0] = 0x4865;
            rig.slave->input[1] = 0x6C6C;
            rig.slave->holding[0] = 1234;
            rig.slave->tamper = c.tamper(profile.framing);
            // Polls two times more than the profile's failure limit, so that a profile that holds
            // back bad quality has reported it by the end.
            for (uint32_t poll = 0; poll < profile.revision.failuresBeforeBad + 2; ++poll) rig.device->Poll();

            // Transaction identifiers tell a late reply: the request goes out
            // again, and its own reply is taken. They pair a reply with its
            // request without the unit, too.
            const bool mbap = profile.framing == FrameKind::kMbap;
            const bool resent = mbap && std::string(c.name) == "late";
            const bool answered = resent || (mbap && std::string(c.name) == "other unit");
            if (!answered) {
                EXPECT_EQ(rig.device->GoodReplyCount(), 0u) << name << ": nothing decoded";
            }
            for (size_t tag = 0; tag < 2; ++tag) {
                const auto reports = rig.Probe(tag).Reports();
                ASSERT_FALSE(reports.empty()) << name;
                // A report may be bad, but one marked good must carry the tag's own value.
                for (const Report& report : reports) {
                    if (report.quality == kQualityGood) {
                        EXPECT_EQ(report.value.value.dword, tag == 0 ? 0x6C6C4865u : 1234u) << name;
                    }
                }
                EXPECT_EQ(reports.back().quality, answered ? kQualityGood : kQualityBad) << name;
            }
            // Goes on only with cases that also spoil a write echo and whose replies are refused.
            // The write is then sent three times and fails, since no echo matches.
            if (!c.checkedOnWrites || answered) continue;
            rig.slave->ClearRequests();
            EXPECT_EQ(rig.device->WriteValue(*word, Of(kTypeWord, 5)), 0) << name;
            EXPECT_EQ(rig.slave->Requests().size(), 3u) << name << ": every attempt failed";
            EXPECT_EQ(rig.device->GoodReplyCount(), 0u) << name;
        }
    }
}

struct WriteCase {
    const char* name;
    int area;
    const char* text;
    uint16_t tagType;
    uint16_t presetRegister;
    TagValue value;
    SeenRequest expected;
};

// Gives each word high byte first, as the data of a write carries it: 0x5678 becomes 56 78.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

TEST(PollDevice, BuildsWriteRequestsByAreaTypeAndModifier) {
    // Modifiers work backwards here. BCD turns 1234 into 0x1234, and 12345 has a digit too many
    // and is sent as 0. SUM splits 232 into 23 and 2, giving 0x1702. HIBYTE puts AB over 0x1234 to
    // give 0xAB34. The mask 1100 lets 4 into 0xFFF0, and the or-bit adds 1: 0xFFF5. A Boolean is
    // sent as 1 for any value but 0. The area picks the function: area 4 uses 16 even for one
    // register, area 5 writes a coil, and area 6 uses 15.
    const WriteCase cases[] = {
        {"bcd", 3, "1.BCD", kTypeWord, 0, Of(kTypeWord, 1234), {1, 6, 0, 0x1234, {}}},
        {"bcd too long", 3, "1.BCD", kTypeWord, 0, Of(kTypeWord, 12345), {1, 6, 0, 0, {}}},
        {"hibyte", 3, "1.HIBYTE", kTypeWord, 0x1234, Of(kTypeWord, 0xAB), {1, 6, 0, 0xAB34, {}}},
        {"lobyte", 3, "1.LOBYTE", kTypeWord, 0x1234, Of(kTypeWord, 0xAB), {1, 6, 0, 0x12AB, {}}},
        {"sum", 3, "1.SUM", kTypeWord, 0, Of(kTypeWord, 232), {1, 6, 0, 0x1702, {}}},
        {"mask and or-bits", 3, "1.&1100|1", kTypeWord, 0xFFF0, Of(kTypeWord, 0x0004), {1, 6, 0, 0xFFF5, {}}},
        {"boolean in register", 3, "1", kTypeBoolean, 0, Of(kTypeBoolean, 5), {1, 6, 0, 1, {}}},
        {"area 4 one register", 4, "3", kTypeWord, 0, Of(kTypeWord, 9), {1, 16, 2, 1, Words({9})}},
        {"dword low word first", 3, "3", kTypeDWord, 0, Of(kTypeDWord, 0x12345678), {1, 16, 2, 2, Words({0x5678, 0x1234})}},
        {"dword bcd", 3, "3.BCD", kTypeDWord, 0, Of(kTypeDWord, 12345678), {1, 16, 2, 2, Words({0x5678, 0x1234})}},
        {"double", 3, "3", kTypeDouble, 0, OfDouble(1.5), {1, 16, 2, 4, Words({0, 0, 0, 0x3FF8})}},
        {"coil", 0, "3", kTypeBoolean, 0, Of(kTypeBoolean, 1), {1, 5, 2, 0xFF00, {}}},
        {"holding written as coil", 5, "3", kTypeBoolean, 0, Of(kTypeBoolean, 1), {1, 5, 2, 0xFF00, {}}},
        {"coil via 15", 6, "3", kTypeBoolean, 0, Of(kTypeBoolean, 1), {1, 15, 2, 1, {1}}},
    };
    for (const auto& c : cases) {
        DeviceRig rig(PluginId::kNetFrame);
        CPollTag* tag = rig.Add(c.area, c.text, c.tagType);
        ASSERT_NE(tag, nullptr) << c.name;
        rig.slave->holding[tag->Address()] = c.presetRegister;
        rig.device->Poll();  // the raw value the modifiers merge with
        rig.slave->ClearRequests();
        EXPECT_EQ(rig.device->WriteValue(*tag, c.value), 1) << c.name;
        ASSERT_GE(rig.slave->Requests().size(), 1u) << c.name;
        // Compares the first request alone, because a read-back may follow it.
        EXPECT_EQ(rig.slave->Requests()[0], c.expected) << c.name;
    }
}

// Three sends in all, the first one included. The device probe sees each of them, and no read-back
// follows a failed write.
TEST(PollDevice, WriteRetriesThreeTimesThenFails) {
    DeviceRig rig(PluginId::kNetFrame);
    CPollTag* tag = rig.Add(3, "1", kTypeWord);
    rig.slave->silent = true;
    EXPECT_EQ(rig.device->WriteValue(*tag, Of(kTypeWord, 5)), 0);
    EXPECT_EQ(rig.slave->Requests().size(), 3u);
    EXPECT_EQ(rig.deviceProbe.Sent().size(), 3u);
    EXPECT_EQ(rig.deviceProbe.LastSentCounter(), 3u);
}

TEST(PollDevice, WriteReadsBackAndReportsTheNewValue) {
    DeviceRig rig(PluginId::kNetFrame);
    CPollTag* tag = rig.Add(3, "8", kTypeWord);
    rig.Add(3, "9", kTypeWord);
    EXPECT_EQ(rig.device->WriteValue(*tag, Of(kTypeWord, 4321)), 1);
    // The read-back asks for the written register alone. The neighbour at address 8 would share
    // its packet in a poll, but it is neither read nor reported here.
    EXPECT_EQ(rig.slave->Requests(), (std::vector<SeenRequest>{{1, 6, 7, 4321, {}}, Read(3, 7, 1)}));
    EXPECT_EQ(rig.Probe(0).Last().value.value.word, 4321);
    EXPECT_EQ(rig.Probe(1).Count(), 0u);
}

TEST(PollDevice, WriteOnlyTagReportsTheWrittenValueAsUncertain) {
    DeviceRig rig(PluginId::kNetFrame);
    CPollTag* tag = rig.Add(3, "1.WO", kTypeWord);
    // Gives 0 although the request went out and the value is reported: nothing can be read back to
    // confirm it, which is also why the quality is uncertain.
    EXPECT_EQ(rig.device->WriteValue(*tag, Of(kTypeWord, 7)), 0);
    EXPECT_EQ(rig.slave->Requests().size(), 1u);
    EXPECT_EQ(rig.Probe(0).Last().quality, kQualityUncertain);
    EXPECT_EQ(rig.Probe(0).Last().value.value.word, 7);
}

// Areas 1 and 2 are refused before anything reaches the slave.
TEST(PollDevice, InputAreasAreNotWritable) {
    DeviceRig rig(PluginId::kNetFrame);
    EXPECT_EQ(rig.device->WriteValue(*rig.Add(1, "1", kTypeBoolean), Of(kTypeBoolean, 1)), 0);
    EXPECT_EQ(rig.device->WriteValue(*rig.Add(2, "1", kTypeWord), Of(kTypeWord, 1)), 0);
    EXPECT_TRUE(rig.slave->Requests().empty());
}

// This profile makes a single attempt to write, where kNetFrame makes three. The word order is the
// same: 0xAABBCCDD goes out as CCDD, AABB.
TEST(OlderRevision, DecodesRawAndWritesOnce) {
    DeviceRig rig(PluginId::kDgramFrame);
    CPollTag* dword = rig.Add(3, "1", kTypeDWord);
    rig.Add(3, "3", kTypeBoolean);
    rig.slave->holding[0] = 0x5678;
    rig.slave->holding[1] = 0x1234;
    // The low byte is 0 on purpose: the Boolean must look at the whole register and come out as
    // exactly 1, not 0x0100.
    rig.slave->holding[2] = 0x0100;
    rig.device->Poll();
    EXPECT_EQ(rig.Probe(0).Last().value.value.dword, 0x12345678u);
    EXPECT_EQ(rig.Probe(1).Last().value.value.raw, 1u) << "a register that is not 0 reads true";

    rig.slave->ClearRequests();
    EXPECT_EQ(rig.device->WriteValue(*dword, Of(kTypeDWord, 0xAABBCCDD)), 1);
    EXPECT_EQ(rig.slave->Requests()[0], (SeenRequest{1, 16, 0, 2, Words({0xCCDD, 0xAABB})}));

    rig.slave->silent = true;
    rig.slave->ClearRequests();
    EXPECT_EQ(rig.device->WriteValue(*dword, Of(kTypeDWord, 1)), 0);
    EXPECT_EQ(rig.slave->Requests().size(), 1u);
}

TEST(OlderRevision, StringRecordNeverCarriesRegisterBits) {
    DeviceRig rig(PluginId::kDgramFrame);
    rig.Add(3, "1", kTypeString);
    rig.Add(3, "33", kTypeWord);
    // A value other than 0, so that register bits copied into the string's record would show up
    // below.
    rig.slave->holding[0] = 0x4142;
    rig.device->Poll();
    EXPECT_EQ(rig.slave->Requests(), std::vector<SeenRequest>{Read(3, 0, 64)});
    // The string is read along with the Word at address 32, yet a good poll reports the Word
    // alone. The string's first report is the bad one after the failure, with a raw value of 0.
    EXPECT_EQ(rig.Probe(0).Count(), 0u);
    EXPECT_EQ(rig.Probe(1).Last().quality, kQualityGood);
    rig.slave->silent = true;
    rig.device->Poll();
    ASSERT_EQ(rig.Probe(0).Count(), 1u);
    EXPECT_EQ(rig.Probe(0).Last().quality, kQualityBad);
    EXPECT_EQ(rig.Probe(0).Last().value.value.raw, 0u);
}

TEST(NetMbapRules, ReportsBadOnlyFromTheFourthConsecutiveFailure) {
    DeviceRig rig(PluginId::kNetMbap);
    rig.Add(3, "1", kTypeWord);
    rig.slave->silent = true;
    // Holds the number of reports after each poll, not their quality; the qualities are checked at
    // the end.
    std::vector<int> qualities;
    for (int poll = 0; poll < 8; ++poll) {
        // Polls 0 to 4 fail, poll 5 succeeds, and 6 and 7 fail again. The fourth failure adds the
        // bad report, the fifth adds none, and the last two are too few for another.
        if (poll == 5) rig.slave->silent = false;
        if (poll == 6) rig.slave->silent = true;
        rig.device->Poll();
        qualities.push_back(static_cast<int>(rig.Probe(0).Count()));
    }
    // Bad on the 4th failure; good on poll 6; counting starts again after it.
    EXPECT_EQ(qualities, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(rig.Probe(0).Reports()[0].quality, kQualityBad);
    EXPECT_EQ(rig.Probe(0).Reports()[1].quality, kQualityGood);
}

TEST(MbapRules, ResendTheSameTransactionOnAMismatch) {
    for (const PluginId plugin : {PluginId::kNetMbap, PluginId::kDgramMbap}) {
        const std::string name(GetPluginProfile(plugin).name);
        DeviceRig rig(plugin);
        rig.Add(3, "1", kTypeWord);
        int replies = 0;
        rig.slave->tamper = [&replies](std::vector<uint8_t>& reply) {
            // Changes the transaction identifier of the first two replies; XOR with a value other
            // than 0 cannot leave it as it was. The third reply passes, so one poll takes three
            // sends.
            if (++replies < 3) reply[1] ^= 0x55;
        };
        rig.device->Poll();
        const auto sent = rig.deviceProbe.Sent();
        ASSERT_EQ(sent.size(), 3u) << name;
        // Byte for byte the same request, identifier included: a resend must not advance the
        // counter, or a reply to an earlier send could no longer match.
        EXPECT_EQ(sent[0], sent[2]) << name;
        EXPECT_EQ(rig.Probe(0).Last().quality, kQualityGood) << name;

        replies = -10;  // every reply mismatches: three sends, then a failure
        // Forgets the three sends of the first poll, so the count below belongs to the second one.
        rig.deviceProbe.Clear();
        rig.device->Poll();
        EXPECT_EQ(rig.deviceProbe.Sent().size(), 3u) << name;
        // Still the one good reply from the first poll.
        EXPECT_EQ(rig.device->GoodReplyCount(), 1u) << name;
    }
}

// With a delay of 0 this profile sends the write and nothing more. WriteValue gives 0 although the
// slave's register has changed, so 0 alone does not mean that the write failed. A delay of 1
// brings the read-back and the result 1.
TEST(SerialFrameRules, WriteDelayZeroSkipsTheReadBack) {
    DeviceRig rig(PluginId::kSerialFrame, 0);
    CPollTag* tag = rig.Add(3, "1", kTypeWord);
    EXPECT_EQ(rig.device->WriteValue(*tag, Of(kTypeWord, 3)), 0);
    EXPECT_EQ(rig.slave->Requests().size(), 1u);
    EXPECT_EQ(rig.slave->holding[0], 3);

    DeviceRig delayed(PluginId::kSerialFrame, 1);
    CPollTag* other = delayed.Add(3, "1", kTypeWord);
    EXPECT_EQ(delayed.device->WriteValue(*other, Of(kTypeWord, 3)), 1);
    EXPECT_EQ(delayed.slave->Requests().size(), 2u);
}

TEST(PollDevice, UnitIsTheLowByteOfTheDecimalText) {
    // The number is cut to its low byte: 273 = 256 + 17 gives 17. Text that does not start with a
    // digit, or is empty, gives 0.
    EXPECT_EQ(CPollDevice::UnitFromText("17"), 17);
    EXPECT_EQ(CPollDevice::UnitFromText("273"), 17);
    EXPECT_EQ(CPollDevice::UnitFromText("x5"), 0);
    EXPECT_EQ(CPollDevice::UnitFromText(""), 0);
}

}  // namespace
}  // namespace velmora::drivers
