// The window font with the face the layout is drawn with, and again with that face
// hidden by a fontconfig configuration (a second run, see CMakeLists.txt): every
// caption whole and in its place either way.
#include "WindowFont.h"
#include "Application.h"
#include "Button.h"
#include "GroupBox.h"
#include "WindowFixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using WindowFontTest = TWindowFixture;

const QString Face = QStringLiteral("DejaVu Sans Condensed");

// Set in the run whose fontconfig configuration hides the face.
bool FaceHidden() { return qEnvironmentVariableIsSet("PUISSANCE_TEST_FACE_HIDDEN"); }

TEST_F(WindowFontTest, TheFaceOrAFallbackNoTallerThanIt)
{
    const QFont font = WindowFont();
    if (FaceHidden()) {
        ASSERT_FALSE(QFontDatabase::hasFamily(Face)) << "the configuration did not hide the face";
        EXPECT_NE(QFontInfo(font).family(), Face);
    } else {
        ASSERT_TRUE(QFontDatabase::hasFamily(Face)) << "scripts/setup.sh installs fonts-dejavu-extra";
        EXPECT_EQ(QFontInfo(font).family(), Face);
    }
    EXPECT_LE(QFontMetrics(font).height(), 13);
    EXPECT_EQ(FForm1->font(), font);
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
