// The window font with the face the layout is drawn with, and again with that face
// hidden by a fontconfig configuration (a second run, see CMakeLists.txt): every
// caption whole and in its place either way. With the face hidden, other installed
// faces are also put in its place, so that each step of making a face fit is taken.
#include "Application.h"
#include "Button.h"
#include "Controls.h"
#include "GroupBox.h"
#include "WindowFixture.h"
#include "WindowFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using WindowFontTest = TWindowFixture;

const QString Face = QString::fromLatin1(FontFace);

// Set in the run whose fontconfig configuration hides the face.
bool FaceHidden()
{
    return qEnvironmentVariableIsSet("PUISSANCE_TEST_FACE_HIDDEN");
}

// The widest of the main window's label captions on one line, with the layout's face
// (the run with the face measures it).
constexpr int WidestCaption = LongestCaptionWidth;

int WidestLabelCaption(const QFont& font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const TControlRow& row : MainControls()) {
        if (row.Kind == TControlKind::Label)
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(row.Text)));
    }
    return widest;
}

// What the window font must be, whatever face it was made from: no taller than the
// layout's text, and no wider than the layout's face on the widest caption; a face found
// in its place made smaller only as far as it must be (a pixel more would be too tall,
// two percent less narrowing too wide).
std::string BrokenFontRule(const QFont& font, bool standIn)
{
    if (QFontMetrics(font).height() > TextHeight)
        return "taller than the layout's text";
    if (WidestLabelCaption(font) > WidestCaption)
        return "the widest caption is wider than with the layout's face";
    if (!standIn)
        return WidestLabelCaption(font) == WidestCaption ? "" : "not the layout's width";
    if (font.pixelSize() > FontPixelSize)
        return "larger than the layout's font";
    QFont taller = font;
    taller.setPixelSize(font.pixelSize() + 1);
    if (font.pixelSize() < FontPixelSize && QFontMetrics(taller).height() <= TextHeight)
        return "made smaller than needed";
    QFont wider = font;
    wider.setStretch(font.stretch() + 2);
    if (font.stretch() != QFont::AnyStretch && WidestLabelCaption(wider) <= WidestCaption)
        return "narrowed more than needed";
    return "";
}

// Qt answers with `family` wherever the face is asked for, until this is destroyed:
// measurements included.
class TStandIn {
public:
    explicit TStandIn(const char* family) { QFont::insertSubstitution(Face, QString::fromUtf8(family)); }
    ~TStandIn() { QFont::removeSubstitutions(Face); }
    TStandIn(const TStandIn&) = delete;
    TStandIn& operator=(const TStandIn&) = delete;
};

TEST_F(WindowFontTest, TheFaceOrAFallbackMadeJustSmallEnough)
{
    const QFont font = WindowFont();
    EXPECT_EQ(FForm1->font(), font);
    if (!FaceHidden()) {
        ASSERT_TRUE(QFontDatabase::hasFamily(Face)) << "scripts/setup.sh installs fonts-dejavu-extra";
        EXPECT_EQ(QFontInfo(font).family(), Face);
        EXPECT_EQ(BrokenFontRule(font, false), "");
        return;
    }
    ASSERT_FALSE(QFontDatabase::hasFamily(Face)) << "the configuration did not hide the face";
    EXPECT_NE(QFontInfo(font).family(), Face);
    EXPECT_EQ(BrokenFontRule(font, true), "") << QFontInfo(font).family().toStdString();

    // Other faces put in its place, each needing other steps.
    struct Case {
        const char* Family;
        const char* Needs;
    };
    // clang-format off
    const Case cases[] = {
        {"DejaVu Serif", "narrowing twice: Qt switches to its condensed style"},
        {"DejaVu Sans Mono", "narrowing by a fifth"},
        {"URW Gothic", "a pixel smaller"},
        {"Nimbus Sans", "two pixels smaller"},
        {"Nimbus Mono PS", "two pixels smaller, then narrowing"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Family) + ": " + c.Needs);
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromUtf8(c.Family)))
            << "scripts/setup.sh installs fonts-dejavu-core, and fonts-urw-base35 with imagemagick";
        const TStandIn substitution(c.Family);
        const QFont standIn = WindowFont();
        EXPECT_TRUE(QFontInfo(standIn).family().startsWith(QString::fromUtf8(c.Family)))
            << QFontInfo(standIn).family().toStdString();
        EXPECT_EQ(BrokenFontRule(standIn, true), "");
    }
}

TEST_F(WindowFontTest, EveryLabelHoldsItsWholeCaptionInsideItsGroup)
{
    // Each label's width is its caption's (WindowTest.LabelsFitTheirTextAndKeepTheirRightEdge).
    const auto labels = FForm1->findChildren<QLabel*>();
    ASSERT_FALSE(labels.empty());
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        // A label that grew past its group's left edge is cut there.
        EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << label->geometry().x();
        if (label->wordWrap()) {
            // The rank label: its caption on exactly two lines within its height.
            const QFontMetrics metrics = label->fontMetrics();
            const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 1000),
                                                      Qt::AlignHCenter | Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.height(), label->height());
            EXPECT_EQ(needed.height() / metrics.lineSpacing(), 2);
        }
    }
}

TEST_F(WindowFontTest, ButtonAndGroupCaptionsFit)
{
    for (const TButton* button : FForm1->findChildren<TButton*>()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8);
    }
    for (const TGroupBox* group : FForm1->findChildren<TGroupBox*>()) {
        SCOPED_TRACE(group->Caption().toStdString());
        EXPECT_LT(group->fontMetrics().horizontalAdvance(group->Caption()), group->width() - 16);
    }
}

} // namespace
