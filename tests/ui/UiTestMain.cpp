// One application object for every widget test, as in the program.
#include "Application.h"
#include "OffscreenPlatform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    UseOffscreenPlatformByDefault();
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
