// Each window drawn at scale 1 on Qt's offscreen platform in a fixed state, compared pixel
// for pixel with its reference picture in tests/ui/reference/: a control moved or resized
// by one pixel, or a caption drawn one pixel wider, fails here. The pictures are the
// layout as it was approved; the control table is not repeated in the test.
//
// The states drawn: the main window just activated (boosted fields "0", the focus in pure
// Force with its text selected); the main window once the worked example has been typed
// and "Calculer" pressed from the keyboard (rank, gauges and powers shown, the focus on
// "Calculer"); the about window at its first showing (the focus in the credits). The caret
// is drawn steadily, as it is after ten seconds without input (see TCaretBlink), and the
// mouse is never used, so no blink phase and no control under the mouse shows.
//
// The ctest entry with the window's face hidden (PUISSANCE_TEST_FACE_HIDDEN, see
// CMakeLists.txt) draws with the fallback face and compares with reference/face-hidden/.
//
// On a mismatch the picture drawn and a difference picture (differing pixels in magenta
// over a faint copy of the reference) go to layout-pictures/ in the build directory, and
// the test reports the first differing pixel and the box around all of them.
//
// The references change only on purpose, once a change of the windows' look has been
// checked by eye in the pictures written on the failure:
//     PUISSANCE_WRITE_REFERENCE=1 ctest --test-dir build -R 'LayoutPicture|FaceHidden'
// writes both sets (the tests then report themselves skipped); commit the PNG files.
//
// The pictures depend, besides the program, on Debian 12's Qt (offscreen platform, Fusion
// style), the DejaVu faces of fonts-dejavu-core and fonts-dejavu-extra, and Debian's
// fontconfig defaults (grey antialiasing, slight hinting): a platform theme
// (QT_QPA_PLATFORMTHEME), a scale (QT_SCALE_FACTOR) or a personal fontconfig file that
// changes hinting changes them too.
#include "Application.h"
#include "Button.h"
#include "Edit.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"
#include "WindowFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

namespace {

using LayoutPictureTest = TWindowFixture;

bool FaceHidden()
{
    return qEnvironmentVariableIsSet("PUISSANCE_TEST_FACE_HIDDEN");
}
bool WriteReference()
{
    return qEnvironmentVariableIsSet("PUISSANCE_WRITE_REFERENCE");
}

// The credits depend on names chosen when the program is built; the about window's
// reference keeps the text it was drawn with in this PNG text field.
const QString CreditsKey = QStringLiteral("Credits");

QString Subfolder()
{
    return FaceHidden() ? QStringLiteral("face-hidden/") : QString();
}

QString ReferencePath(const QString& name)
{
    return QStringLiteral(PUISSANCE_REFERENCE_DIR "/") + Subfolder() + name + QStringLiteral(".png");
}

QString OutputPath(const QString& name)
{
    return QStringLiteral(PUISSANCE_PICTURE_OUTPUT_DIR "/") + Subfolder() + name + QStringLiteral(".png");
}

std::string Colour(QRgb pixel)
{
    return QColor(pixel).name().toStdString();
}

// Where two pictures differ: the first differing pixel in reading order and the box
// around every differing pixel; pixels that only one of them has count as differing.
struct TDifference {
    int Count = 0;
    QPoint First;
    QRect Box;
};

TDifference Compare(const QImage& actual, const QImage& expected)
{
    TDifference difference;
    const int width = std::max(actual.width(), expected.width());
    const int height = std::max(actual.height(), expected.height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inActual = actual.valid(x, y);
            const bool inExpected = expected.valid(x, y);
            if (inActual && inExpected && actual.pixel(x, y) == expected.pixel(x, y))
                continue;
            if (difference.Count++ == 0)
                difference.First = QPoint(x, y);
            difference.Box |= QRect(x, y, 1, 1);
        }
    }
    return difference;
}

// The reference faded, with the differing pixels in magenta.
QImage DifferencePicture(const QImage& actual, const QImage& expected)
{
    const int width = std::max(actual.width(), expected.width());
    const int height = std::max(actual.height(), expected.height());
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool same = actual.valid(x, y) && expected.valid(x, y) && actual.pixel(x, y) == expected.pixel(x, y);
            if (!same) {
                picture.setPixel(x, y, qRgb(255, 0, 255));
                continue;
            }
            const QRgb pixel = expected.pixel(x, y);
            const auto faded = [](int channel) { return 192 + channel / 4; };
            picture.setPixel(x, y, qRgb(faded(qRed(pixel)), faded(qGreen(pixel)), faded(qBlue(pixel))));
        }
    }
    return picture;
}

bool Save(const QImage& picture, const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && picture.save(path, "PNG", 0);
}

// The window as it stands now, at scale 1, with the caret shown steadily: a flash time of
// 0 stops the blink with the caret shown, as TCaretBlink does after a quiet spell. The
// desktop's flash time is given back once the picture is taken.
QImage Picture(QWidget& window)
{
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    QCoreApplication::processEvents();
    const QPixmap pixmap = window.grab();
    QApplication::setCursorFlashTime(flashTime);
    EXPECT_EQ(pixmap.devicePixelRatio(), 1.0) << "the references are drawn at scale 1";
    for (const QWidget* control : window.findChildren<QWidget*>())
        EXPECT_FALSE(control->underMouse()) << control->objectName().toStdString() << " is drawn lit";
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Compares `picture` with the reference `name`, or writes it as the reference when asked.
void Check(const QString& name, QImage picture)
{
    SCOPED_TRACE(name.toStdString());
    const QString referencePath = ReferencePath(name);
    if (WriteReference()) {
        ASSERT_TRUE(Save(picture, referencePath)) << referencePath.toStdString();
        GTEST_SKIP() << "reference written: " << referencePath.toStdString();
    }
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    const QString actualPath = OutputPath(name + QStringLiteral("-actual"));
    const QString differencePath = OutputPath(name + QStringLiteral("-difference"));
    if (!reference.isNull() && picture == reference) {
        // No picture of an earlier failure left to mislead.
        QFile::remove(actualPath);
        QFile::remove(differencePath);
        return;
    }

    Save(picture, actualPath);
    Save(DifferencePicture(picture, reference), differencePath);
    std::ostringstream report;
    if (reference.isNull()) {
        report << "no reference picture " << referencePath.toStdString() << " (PUISSANCE_WRITE_REFERENCE=1 writes it)";
    } else {
        const TDifference difference = Compare(picture, reference);
        report << difference.Count << " pixels differ from " << referencePath.toStdString() << "\n  first at ("
               << difference.First.x() << ", " << difference.First.y() << ")";
        if (picture.valid(difference.First) && reference.valid(difference.First))
            report << ": " << Colour(picture.pixel(difference.First)) << " instead of "
                   << Colour(reference.pixel(difference.First));
        report << "\n  all within x " << difference.Box.left() << ".." << difference.Box.right() << ", y "
               << difference.Box.top() << ".." << difference.Box.bottom();
        if (picture.size() != reference.size())
            report << "\n  size " << picture.width() << " x " << picture.height() << ", reference " << reference.width()
                   << " x " << reference.height();
    }
    const QFontInfo font(WindowFont());
    report << "\n  window font: " << font.family().toStdString() << ", " << font.pixelSize() << " px, stretch "
           << WindowFont().stretch() << "\n  picture drawn: " << actualPath.toStdString()
           << "\n  difference: " << differencePath.toStdString();
    ADD_FAILURE() << report.str();
}

TEST_F(LayoutPictureTest, MainWindowActivated)
{
    ASSERT_TRUE(FForm1->Activated());
    ASSERT_EQ(QApplication::focusWidget(), PureField(*FForm1, TStat::Force));
    ASSERT_TRUE(PureField(*FForm1, TStat::Force)->hasSelectedText());
    ASSERT_EQ(Text(BoostedField(*FForm1, TStat::Force)), QStringLiteral("0"));
    Check(QStringLiteral("MainWindowActivated"), Picture(*FForm1));
}

TEST_F(LayoutPictureTest, MainWindowCalculated)
{
    EnterWorkedExample();
    FForm1->Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm1->Button2, Qt::Key_Space);
    ASSERT_EQ(Text(FForm1->Edit39), QString::number(WorkedExample.Rank));
    const TElement last = TElement::Necro;
    ASSERT_EQ(Text(PowerField(*FForm1, last)), QString::number(WorkedExample.ShownPower[Index(last)]));
    ASSERT_EQ(QApplication::focusWidget(), FForm1->Button2);
    Check(QStringLiteral("MainWindowCalculated"), Picture(*FForm1));
}

TEST_F(LayoutPictureTest, AboutWindow)
{
    const QString name = QStringLiteral("AboutWindow");
    // A program built with other names in its credits is drawn with the reference's text:
    // the picture checks the layout, WindowTest the credits.
    const QString referenceCredits = QImage(ReferencePath(name)).text(CreditsKey);
    if (!WriteReference() && !referenceCredits.isEmpty() && referenceCredits != FForm2->Memo1->toPlainText())
        FForm2->Memo1->setPlainText(referenceCredits);

    std::optional<QImage> picture;
    QTimer::singleShot(0, FForm2.get(), [&] {
        if (QTest::qWaitFor([&] { return QApplication::activeWindow() == FForm2.get(); })
            && QApplication::focusWidget() == FForm2->Memo1)
            picture = Picture(*FForm2);
        FForm2->close();
    });
    FForm1->Button3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(FForm1->Button3, Qt::Key_Space);
    ASSERT_TRUE(picture) << "the about window did not open active with the focus in its credits";
    picture->setText(CreditsKey, FForm2->Memo1->toPlainText());
    Check(name, *picture);
}

} // namespace
