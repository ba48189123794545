// Every test runs with the x87 precision control at 53 bits, as the programs do.
#include <gtest/gtest.h>

#include "x87_control.h"

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
