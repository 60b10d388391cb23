// One application object for the soak run, as in the program.
#include "Application.h"
#include "OffscreenPlatform.h"

#include <gtest/gtest.h>

namespace {

QtMessageHandler PreviousHandler = nullptr;

// The offscreen platform notes each window it cannot size or raise; with thousands of
// error boxes and about windows those notes would bury the run's own report.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (PreviousHandler)
        PreviousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    UseOffscreenPlatformByDefault();
    PreviousHandler = qInstallMessageHandler(QuietOffscreenNotes);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
