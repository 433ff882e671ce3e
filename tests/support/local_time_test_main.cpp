// The main of test programs whose threads read local time: the C library's
// time zone is set up here once, before any thread starts, so that threads
// never set it up at the same time.
#include <time.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
