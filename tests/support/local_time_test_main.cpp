// The main of test programs whose threads read local time: the C library's
// time zone is set up here once, before any thread starts, so that threads
// never set it up at the same time.
#include <gtest/gtest.h>

#include "common/time_text.h"

int main(int argc, char** argv) {
    velmora::SetUpLocalTimeZone();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
