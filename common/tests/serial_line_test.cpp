// The line set-up through a recording seam: the termios attributes written and
// the modem lines lowered, with and without the RTS/CTS handshake; rates
// without a termios constant, recorded and on a pty.
#include "common/serial_line.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <ostream>
#include <vector>

#include "common/serial_line_rate.h"

namespace velmora {
namespace {

// Stands in for the system calls: it touches no descriptor and keeps what ConfigureSerialLine
// passes, so the tests can check both the values and whether a step was reached. The two refuse
// flags make a step fail after it has been recorded.
class CRecordingLineCalls final : public ISerialLineCalls {
public:
    int GetAttributes(int, termios& tio) override {
        tio = {};
        tio.c_cflag = HUPCL | CRTSCTS | CS7 | PARENB;  // what an earlier user may have left
        tio.c_iflag = IXON | INPCK;
        return 0;
    }
    int SetAttributes(int, const termios& tio) override {
        written.push_back(tio);
        return refuseAttributes ? -1 : 0;
    }
    int ClearModemLines(int, int lines) override {
        cleared.push_back(lines);
        // The set-up must still succeed with this answer, so a failure to lower the lines is not
        // an error.
        return -1;  // a pty has no modem lines
    }
    int SetArbitraryRate(int, uint32_t baudRate) override {
        arbitraryRates.push_back(baudRate);
        return refuseRate ? -1 : 0;
    }

    bool refuseAttributes = false;
    bool refuseRate = false;
    std::vector<termios> written;
    std::vector<int> cleared;
    std::vector<uint32_t> arbitraryRates;
};

// The bits of cflagSet must all be on and those of cflagClear all off; bits in neither go
// unchecked. linesLowered is compared as an exact mask.
struct LineCase {
    const char* name;
    SerialLineSettings settings;
    tcflag_t cflagSet;
    tcflag_t cflagClear;
    bool inputParity;
    int linesLowered;
};

// GoogleTest finds this by name and prints the case name in place of the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SerialLineSetUp : public ::testing::TestWithParam<LineCase> {};

TEST_P(SerialLineSetUp, WritesTheAttributesAndLowersTheLines) {
    const LineCase& c = GetParam();
    CRecordingLineCalls calls;
    // The 3 is only a number to pass along, as the recording calls ignore the descriptor.
    ASSERT_TRUE(ConfigureSerialLine(3, c.settings, calls));
    ASSERT_EQ(calls.written.size(), 1u);
    const termios& tio = calls.written[0];
    EXPECT_EQ(tio.c_cflag & c.cflagSet, c.cflagSet);
    EXPECT_EQ(tio.c_cflag & c.cflagClear, 0u);
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.inputParity);
    EXPECT_EQ(tio.c_iflag & IXON, 0u);
    // With VMIN and VTIME both 0 a read returns at once with whatever has arrived, even nothing.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    // Knows only the two rates the table uses; a row with another rate needs this line extended.
    EXPECT_EQ(cfgetospeed(&tio), c.settings.baudRate == 9600 ? B9600 : B19200);
    EXPECT_EQ(calls.cleared, std::vector<int>{c.linesLowered});
    EXPECT_TRUE(calls.arbitraryRates.empty());
}

// The settings are positional: rate, data bits, stop bits code, parity code, flow code. Stop codes
// 1 and 2 both set CSTOPB; parity 1 is odd, 2 even and 4 space, which is CMSPAR without PARODD.
// Only flow code 1 turns the handshake on, and then RTS is not lowered, because the handshake
// drives that line itself.
INSTANTIATE_TEST_SUITE_P(
    Table, SerialLineSetUp,
    ::testing::Values(
        LineCase{"no_flow_control", {9600, 8, 0, 0, 0}, CS8 | CLOCAL | CREAD, HUPCL | CRTSCTS | PARENB | CSTOPB,
                 false, TIOCM_DTR | TIOCM_RTS},
        LineCase{"rts_cts", {9600, 8, 0, 0, 1}, CS8 | CLOCAL | CREAD | CRTSCTS, HUPCL | PARENB, false, TIOCM_DTR},
        LineCase{"other_flow_code_is_none", {19200, 7, 2, 1, 2}, CS7 | CSTOPB | PARENB | PARODD, HUPCL | CRTSCTS,
                 true, TIOCM_DTR | TIOCM_RTS},
        LineCase{"even_parity_with_handshake", {19200, 8, 1, 2, 1}, CS8 | CSTOPB | PARENB | CRTSCTS,
                 HUPCL | PARODD, true, TIOCM_DTR},
        LineCase{"space_parity", {9600, 8, 0, 4, 0}, PARENB | CMSPAR, HUPCL | PARODD, true,
                 TIOCM_DTR | TIOCM_RTS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialLineSetUpRefused, SettingsWithoutATermiosFormAndARefusingPort) {
    // Each entry spoils one field: rate 0, nine data bits, stop code 3, parity code 5. Refusal
    // must come before anything is written to the port.
    for (const SerialLineSettings& settings :
         {SerialLineSettings{0, 8, 0, 0, 0}, SerialLineSettings{9600, 9, 0, 0, 0},
          SerialLineSettings{9600, 8, 3, 0, 0}, SerialLineSettings{9600, 8, 0, 5, 0}}) {
        CRecordingLineCalls calls;
        EXPECT_FALSE(ConfigureSerialLine(3, settings, calls));
        EXPECT_TRUE(calls.written.empty());
    }
    CRecordingLineCalls calls;
    calls.refuseAttributes = true;
    EXPECT_FALSE(ConfigureSerialLine(3, SerialLineSettings{}, calls));
    // A port that refuses its attributes ends the set-up before the modem lines are touched.
    EXPECT_TRUE(calls.cleared.empty());
}

TEST(SerialLineRates, RatesWithoutATermiosConstantGoThroughTheArbitraryRate) {
    for (const uint32_t rate : {56000u, 250000u, 12345u}) {
        SCOPED_TRACE(rate);
        CRecordingLineCalls calls;
        ASSERT_TRUE(ConfigureSerialLine(3, SerialLineSettings{rate, 8, 0, 0, 0}, calls));
        EXPECT_EQ(calls.written.size(), 1u);
        // The exact number is passed on, not the nearest standard rate. The attributes are still
        // written once as well.
        EXPECT_EQ(calls.arbitraryRates, std::vector<uint32_t>{rate});
        EXPECT_EQ(calls.cleared.size(), 1u);
    }
    CRecordingLineCalls refusing;
    refusing.refuseRate = true;
    EXPECT_FALSE(ConfigureSerialLine(3, SerialLineSettings{56000, 8, 0, 0, 0}, refusing));
    // The rate is set before the lines are lowered, so a refusal leaves them as they were.
    EXPECT_TRUE(refusing.cleared.empty());
}

// A pty keeps the rate it is given, as a real port does.
TEST(SerialLineRates, PtyRunsAtEveryRateTheToolOffers) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    for (const uint32_t rate : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 56000u, 57600u, 115200u}) {
        SCOPED_TRACE(rate);
        // Without a third argument the real system calls run. Of these rates 56000 has no termios
        // constant, so it takes the arbitrary path here too.
        EXPECT_TRUE(ConfigureSerialLine(slave, SerialLineSettings{rate, 8, 0, 0, 0}));
        EXPECT_EQ(SerialLineRate(slave), rate);
    }
    close(slave);
    close(master);
}

}  // namespace
}  // namespace velmora
