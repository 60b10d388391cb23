// One application object for every widget test, as in the program.
#include "Application.h"
#include "OffscreenPlatform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    UseOffscreenPlatformByDefault();
    // The run with the window's face hidden (see CMakeLists.txt): fontconfig reads its
    // configuration once, when the first font is looked up.
    if (qEnvironmentVariableIsSet("PUISSANCE_TEST_FACE_HIDDEN"))
        qputenv("FONTCONFIG_FILE", PUISSANCE_FACE_HIDING_FONTCONFIG);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
