#include "Application.h"
#include "BoxWatcher.h"
#include "Errors.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "WorkedExample.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        const char* Chosen;  // QT_QPA_PLATFORM
        const char* Display; // DISPLAY
        const char* Platform;
    };
    // clang-format off
    const Case cases[] = {
        {"", "", ""},                    // no X display named: Qt chooses (Wayland, say)
        {"", ":0", "xcb;wayland"},       // X11, Wayland if the X server cannot be reached
        {"", ":1.0", "xcb;wayland"},
        {"wayland", ":0", "wayland"},    // the user's choice wins
        {"xcb", "", "xcb"},
        {"offscreen", ":0", "offscreen"},
    };
    // clang-format on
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

// An event filter that throws on one event type of its own, from inside Qt's dispatch,
// where no handler's error boundary is around it.
class TThrowingFilter : public QObject {
public:
    static inline const QEvent::Type Thrown = static_cast<QEvent::Type>(QEvent::registerEventType());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == Thrown)
            throw EConvertError("x");
        return QObject::eventFilter(watched, event);
    }
};

using ErrorBackstopTest = TWindowFixture;

TEST_F(ErrorBackstopTest, AnErrorEscapingAnEventFilterShowsOneBoxAndTheWindowGoesOn)
{
    TEdit* const pure = PureField(*FForm1, TStat::Force);
    TBoxWatcher boxes;
    TThrowingFilter filter;
    pure->installEventFilter(&filter);
    QCoreApplication::postEvent(pure, new QEvent(TThrowingFilter::Thrown));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{QStringLiteral("x.")});

    // The next key press still edits the field, and its rule still copies it.
    Type(pure, QStringLiteral("5"));
    EXPECT_EQ(Text(pure), QStringLiteral("5"));
    EXPECT_EQ(Text(BoostedField(*FForm1, TStat::Force)), QStringLiteral("5"));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace
