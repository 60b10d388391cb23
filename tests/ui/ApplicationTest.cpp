#include "Credits.h"
#include "Application.h"
#include "Unit2.h"
#include "WorkedExample.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

#include "icons/MainIcon.xpm"

TEST(ApplicationTest, TitleIsTheProgramFileName)
{
    // The running program's own title is the caption of its error box.
    EXPECT_EQ(Application->Title(), QStringLiteral("ui_tests"));
}

TEST(ApplicationTest, X11IsPreferredUnlessThePlatformWasChosen)
{
    struct Case {
        const char* Chosen; // QT_QPA_PLATFORM
        const char* Display; // DISPLAY
        const char* Platform;
    };
    const Case cases[] = {
        {"", "", ""},                    // no X display named: Qt chooses (Wayland, say)
        {"", ":0", "xcb;wayland"},       // X11, Wayland if the X server cannot be reached
        {"", ":1.0", "xcb;wayland"},
        {"wayland", ":0", "wayland"},    // the user's choice wins
        {"xcb", "", "xcb"},
        {"offscreen", ":0", "offscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Chosen) + " / " + c.Display);
        EXPECT_EQ(PlatformToOpen(QByteArray(c.Chosen), QByteArray(c.Display)), QByteArray(c.Platform));
    }
}

TEST(ApplicationTest, WindowIconIsTheScalablePictureAtEverySize)
{
    // The scalable picture traces the 32 x 32 one square for square: at whole multiples
    // it is that picture enlarged; at any size, a pixel amid opaque squares is opaque
    // (no seams between the squares where their edges fall between pixels).
    const QImage squares = QImage(MainIconXpm).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(squares.size(), QSize(32, 32));
    const QIcon icon = QApplication::windowIcon();
    for (const int size : {16, 24, 32, 48, 64, 96, 128}) {
        SCOPED_TRACE(size);
        const QImage picture = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(size, size));
        if (size % 32 == 0) {
            EXPECT_EQ(picture, squares.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        const auto opaqueAround = [&squares](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!squares.rect().contains(x + dx, y + dy) || qAlpha(squares.pixel(x + dx, y + dy)) != 255)
                        return false;
            return true;
        };
        int seams = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (opaqueAround(x * 32 / size, y * 32 / size) && qAlpha(picture.pixel(x, y)) != 255)
                    ++seams;
        EXPECT_EQ(seams, 0);
    }
}

TEST(ApplicationTest, CreditsHaveSixLines)
{
    const QStringList lines = QString::fromUtf8(CreditsText()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Logiciel creer par : ")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1Char('.')));
    EXPECT_EQ(lines[2], QString());
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Merci a ")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral(", ")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral(" et ")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" pour leurs calculs recuperes ")));
    EXPECT_EQ(lines[4], QStringLiteral("sur differents forums."));
    EXPECT_EQ(lines[5], QString());
}

} // namespace
