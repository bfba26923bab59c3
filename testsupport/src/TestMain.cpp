// The main of the test programs: runs the tests, or with
// "--child-role NAME ARGUMENTS..." one role of the program in a child process.

#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--child-role") == 0) {
        return testsupport::runChildRole(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    return RUN_ALL_TESTS();
}
