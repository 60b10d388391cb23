#pragma once
// Qt tests run on the offscreen platform unless the caller chose another, also when
// ctest only lists them. Called before the application object is made.

#include <QtGlobal>

inline void UseOffscreenPlatformByDefault()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
