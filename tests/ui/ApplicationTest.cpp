#include "Application.h"
#include "BoxWatcher.h"
#include "Errors.h"
#include "Unit1.h"
#include "Unit2.h"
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

TEST(ApplicationTest, TitleComesFromTheProgramFileName)
{
    struct Case {
        const char* Path;
        const char* Title;
    };
    const Case cases[] = {
        {"/usr/bin/PUISSANCE.BIN", "Puissance"},
        {"/usr/bin/puissance.bin", "puissance"},
        {"/opt/x/Mon.Outil.bin", "Mon"},
        {"/usr/bin/Puissance", "Puissance"},
        {"/home/a.b/PUISSANCE", "Puissance"},
        {"Relative", "Relative"},
        {"/x/.hidden", ""},
        {"/x/ÉCLAIR.bin", "Éclair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ApplicationTitleFromPath(QString::fromUtf8(c.Path)), QString::fromUtf8(c.Title));
    }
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

TEST(ApplicationTest, FullStopRule)
{
    struct Case {
        const char* Message;
        const char* Shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Fin.", "Fin."},
        {"Attention !", "Attention !"},
        {"(voir)", "(voir)"},
        {"Vraiment ?", "Vraiment ?."},
        {"mot", "mot."},
        {"12", "12."},
        {"liste :", "liste :."},
        {"virgule,", "virgule,"},
        {"tiret-", "tiret-"},
        {"espace ", "espace "},
        {"citation'", "citation'"},
        {"guillemet\"", "guillemet\""},
        {"entière", "entière."},
        {"slash/", "slash/."},
        {"ligne\n", "ligne\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.Message)), QString::fromUtf8(c.Shown));
    }
}

TEST(ApplicationTest, VeryLongTextKeepsBothEnds)
{
    const QString text = QStringLiteral("'") + QString(1'000'000, QLatin1Char('z')) + QStringLiteral("' fin.");
    QString shown = ErrorBoxDisplayText(text);
    EXPECT_LT(shown.size(), 5000);
    shown.remove(QChar(0x200B)); // the break opportunities
    EXPECT_TRUE(shown.startsWith(QStringLiteral("'zzz")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("zzz' fin.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("zzz […] zzz")));
    const QString shortText = QString::fromStdString(NotIntegerBoxText("abc"));
    EXPECT_EQ(ErrorBoxDisplayText(shortText), shortText);
    // A long word gets a break opportunity every 64 characters; surrogate pairs stay whole.
    const QString word = QString(130, QLatin1Char('7'));
    EXPECT_EQ(ErrorBoxDisplayText(word),
              QString(64, QLatin1Char('7')) + QChar(0x200B) + QString(64, QLatin1Char('7')) + QChar(0x200B) + "77");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\xA5").repeated(70);
    QString rejoined = ErrorBoxDisplayText(emoji);
    EXPECT_GT(rejoined.count(QChar(0x200B)), 0);
    rejoined.remove(QChar(0x200B));
    EXPECT_EQ(rejoined, emoji);
}

TEST(ApplicationTest, BothWindowsCarryTheProgramIcon)
{
    const auto pictureAt32 = [](const QIcon& icon) {
        return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage program = pictureAt32(QApplication::windowIcon());
    ASSERT_FALSE(program.isNull());
    TForm1 form1;
    TForm2 form2;
    for (QWidget* window : {static_cast<QWidget*>(&form1), static_cast<QWidget*>(&form2)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(pictureAt32(window->windowIcon()), program);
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
    TEdit* const pure = FForm1->PureField(TStat::Force);
    TBoxWatcher boxes;
    TThrowingFilter filter;
    pure->installEventFilter(&filter);
    QCoreApplication::postEvent(pure, new QEvent(TThrowingFilter::Thrown));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{QStringLiteral("x.")});

    // The next key press still edits the field, and its rule still copies it.
    Type(pure, QStringLiteral("5"));
    EXPECT_EQ(Text(pure), QStringLiteral("5"));
    EXPECT_EQ(Text(FForm1->BoostedField(TStat::Force)), QStringLiteral("5"));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

} // namespace
