// The main window's attachment to the shared control rows: every row is a control of
// the right kind at the row's place, and each statistic field's change runs its own
// named handler, bound once.
#include "BoxWatcher.h"
#include "Button.h"
#include "Errors.h"
#include "Gauges.h"
#include "GroupBox.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QRegularExpression>

#include <string>
#include <vector>

namespace {

class HandlerTest : public TWindowFixture {};

bool IsKind(const QWidget* control, TControlKind kind)
{
    switch (kind) {
    case TControlKind::GroupBox: return qobject_cast<const TGroupBox*>(control) != nullptr;
    case TControlKind::Label: return qobject_cast<const QLabel*>(control) != nullptr;
    case TControlKind::Edit: return qobject_cast<const TEdit*>(control) != nullptr;
    case TControlKind::Gauge: return qobject_cast<const TGauge*>(control) != nullptr;
    case TControlKind::Button: return qobject_cast<const TButton*>(control) != nullptr;
    case TControlKind::Memo: break;
    }
    return false;
}

TEST_F(HandlerTest, EveryRowIsAttachedToAControlOfItsKind)
{
    std::vector<QWidget*> attached;
    for (const TControlRow& row : MainControls()) {
        SCOPED_TRACE(row.Name);
        QWidget* control = FForm1->Control(row.Name);
        ASSERT_NE(control, nullptr) << "no member holds this row's control";
        EXPECT_EQ(control->objectName(), QString::fromLatin1(row.Name));
        EXPECT_TRUE(IsKind(control, row.Kind));
        EXPECT_EQ(RoleOf(*FForm1, control), row.Role);
        if (row.Kind != TControlKind::Label) { // labels follow their text (WindowTest)
            EXPECT_EQ(control->geometry(), QRect(row.Left, row.Top, row.Width, row.Height));
        }
        attached.push_back(control);
    }
    // The members are exactly the rows' controls: nothing made twice or left over.
    const QList<QWidget*> made =
        FForm1->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(GroupBox|Label|Edit|Gauge|Button)\\d+$")));
    EXPECT_EQ(static_cast<size_t>(made.size()), attached.size());
}

// Each handler runs the rule of its own statistic. The boosted fields first hold texts
// that are no integers, a different one per statistic; then each handler is called on
// its own: a pure handler copies its pure "0" into its own twin alone, a boosted
// handler fails quoting its own field's text.
TEST_F(HandlerTest, EachStatisticFieldHandlerRunsTheRuleOfItsStatistic)
{
    struct Case {
        const char* Handler;
        void (TForm1::*Call)();
        TStat Stat;
        bool Pure;
    };
    // clang-format off
    const Case cases[] = {
        {"Edit1Change", &TForm1::Edit1Change, TStat::Force, true},
        {"Edit2Change", &TForm1::Edit2Change, TStat::End, true},
        {"Edit3Change", &TForm1::Edit3Change, TStat::Dext, true},
        {"Edit4Change", &TForm1::Edit4Change, TStat::Sag, true},
        {"Edit5Change", &TForm1::Edit5Change, TStat::Int, true},
        {"Edit6Change", &TForm1::Edit6Change, TStat::Force, false},
        {"Edit7Change", &TForm1::Edit7Change, TStat::End, false},
        {"Edit8Change", &TForm1::Edit8Change, TStat::Dext, false},
        {"Edit9Change", &TForm1::Edit9Change, TStat::Sag, false},
        {"Edit10Change", &TForm1::Edit10Change, TStat::Int, false},
    };
    // clang-format on
    const auto marked = [](TStat stat) { return QStringLiteral("b%1").arg(static_cast<int>(stat)); };
    TBoxWatcher boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Handler);
        for (const TStat stat : AllStats)
            Paste(BoostedField(*FForm1, stat), marked(stat));
        boxes.Clear();

        std::string failure;
        try {
            (FForm1.get()->*c.Call)();
        } catch (...) {
            failure = CurrentExceptionMessage();
        }
        for (const TStat stat : AllStats) {
            const bool copied = c.Pure && stat == c.Stat;
            EXPECT_EQ(Text(BoostedField(*FForm1, stat)), copied ? QStringLiteral("0") : marked(stat));
        }
        EXPECT_EQ(failure, c.Pure ? std::string() : ExpectedNotIntegerMessage(marked(c.Stat).toStdString()));
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
    }
}

} // namespace
