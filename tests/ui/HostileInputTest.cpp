// Texts nobody means to type, through the real window: huge pastes, markup, control
// characters, a NUL, right-to-left text and emoji. Each field keeps exactly what it was
// given, every box quotes it literally, and nothing else in the window changes.
#include "Application.h"
#include "BoxWatcher.h"
#include "Edit.h"
#include "Gauges.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using HostileInputTest = TWindowFixture;

TEST_F(HostileInputTest, MillionCharacterPasteIsKeptWhole)
{
    const QString huge(1'000'000, QLatin1Char('7'));
    struct Case {
        TEdit* TForm1::*Field;
        const char* Kind;
        std::vector<QString> Changed; // the fields that take the text
        int Boxes;
    };
    // clang-format off
    const Case cases[] = {
        {&TForm1::Edit4, "pure", {QStringLiteral("Edit4"), QStringLiteral("Edit9")}, 2},
        {&TForm1::Edit10, "boosted", {QStringLiteral("Edit10")}, 1},
        {&TForm1::Edit12, "spell", {QStringLiteral("Edit12")}, 0},
        {&TForm1::Edit33, "power", {QStringLiteral("Edit33")}, 0},
        {&TForm1::Edit39, "rank (read-only)", {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        TBoxWatcher boxes;
        std::map<QString, QString> expected = Snapshot();
        for (const QString& name : c.Changed)
            expected[name] = huge;
        Paste(FForm1.get()->*c.Field, huge);
        EXPECT_EQ(Snapshot(), expected);
        ASSERT_EQ(static_cast<int>(boxes.Boxes().size()), c.Boxes);
        for (const TSeenBox& box : boxes.Boxes()) {
            QString shown = box.Text;
            shown.remove(QChar(0x200B));
            EXPECT_TRUE(shown.startsWith(QStringLiteral("'7777")));
            EXPECT_TRUE(shown.endsWith(NotInteger(QStringLiteral("7")).mid(1)));
            EXPECT_LT(box.Text.size(), 10000) << "the box shows the ends of the text, not all of it";
            EXPECT_LE(box.Size.width(), 1024) << "the box fits on the screen";
        }
        // The window answers the next event: a small edit elsewhere still runs its rule.
        Paste(FForm1->Edit1, QStringLiteral("3"));
        EXPECT_EQ(FForm1->Edit6->text(), QStringLiteral("3"));
        Paste(FForm1->Edit1, QStringLiteral("0"));
        Paste(FForm1->Edit4, QStringLiteral("0"));
        Paste(FForm1->Edit10, QStringLiteral("0"));
    }
}

TEST_F(HostileInputTest, StrangeTextsAreQuotedLiterally)
{
    const QString texts[] = {
        QStringLiteral("<b>x</b>"),
        QStringLiteral("<img src=x>"),
        QStringLiteral("&amp; &lt;"),
        QStringLiteral("a\tb"),
        QString::fromUtf16(u"nul\u0000inside", 10),
        QStringLiteral("\u0007bell"),
        QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12"), // Hebrew, right to left
        QString::fromUtf8("\xE2\x80\xAE"
                          "123"),                              // right-to-left override
        QString::fromUtf8("\xF0\x9F\x94\xA5\xF0\x9F\x92\xA7"), // emoji
        QString::fromUtf8("\xC3\xA9l\xC3\xA9ment"),
        QStringLiteral("%s%n%d"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TBoxWatcher boxes;
        std::map<QString, QString> expected = Snapshot();
        expected[QStringLiteral("Edit7")] = text;
        Paste(FForm1->Edit7, text); // boosted End: one rule, one box
        EXPECT_EQ(Snapshot(), expected);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].Text, NotInteger(text));
        EXPECT_EQ(boxes.Boxes()[0].Format, Qt::PlainText);
        Paste(FForm1->Edit7, QStringLiteral("0"));
    }
}

} // namespace
