#include "MainHandlers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A main window with every member and handler name a view's TForm1 has: each member
// holds its own name, and each handler records its name when it runs, so that the table
// can be checked against the rows without a window system.
// clang-format off
#define MEMBER(name) const char* name = #name;
#define HANDLER(name) void name() { Ran = #name; }
struct TNamedForm {
    MEMBER(GroupBox1) MEMBER(GroupBox3) MEMBER(GroupBox4)
    MEMBER(Label1) MEMBER(Label2) MEMBER(Label3) MEMBER(Label4) MEMBER(Label5) MEMBER(Label6) MEMBER(Label7)
    MEMBER(Label20) MEMBER(Label21) MEMBER(Label22) MEMBER(Label23) MEMBER(Label24) MEMBER(Label26)
    MEMBER(Label46) MEMBER(Label47)
    MEMBER(Label28) MEMBER(Label29) MEMBER(Label30) MEMBER(Label31) MEMBER(Label32) MEMBER(Label45)
    MEMBER(Edit1) MEMBER(Edit2) MEMBER(Edit3) MEMBER(Edit4) MEMBER(Edit5)
    MEMBER(Edit6) MEMBER(Edit7) MEMBER(Edit8) MEMBER(Edit9) MEMBER(Edit10)
    MEMBER(Edit11) MEMBER(Edit12) MEMBER(Edit13) MEMBER(Edit14) MEMBER(Edit15) MEMBER(Edit30) MEMBER(Edit39)
    MEMBER(Edit32) MEMBER(Edit33) MEMBER(Edit34) MEMBER(Edit35) MEMBER(Edit37) MEMBER(Edit38)
    MEMBER(Gauge1) MEMBER(Gauge2) MEMBER(Gauge3) MEMBER(Gauge4) MEMBER(Gauge5) MEMBER(Gauge7)
    MEMBER(Button1) MEMBER(Button2) MEMBER(Button3)

    HANDLER(Edit1Change) HANDLER(Edit2Change) HANDLER(Edit3Change) HANDLER(Edit4Change) HANDLER(Edit5Change)
    HANDLER(Edit6Change) HANDLER(Edit7Change) HANDLER(Edit8Change) HANDLER(Edit9Change) HANDLER(Edit10Change)
    HANDLER(Button1Click) HANDLER(Button2Click) HANDLER(Button3Click)

    std::string Ran;
};
// clang-format on
#undef MEMBER
#undef HANDLER

using TMember = const char* TNamedForm::*;

// Each row is held by the member of its name, once; a statistic field's change runs the
// handler named after the field, and no other control has a change handler.
TEST(MainHandlersTest, EveryRowHasTheMemberAndChangeHandlerOfItsName)
{
    std::set<std::string> attached;
    for (const TControlRow& row : MainControls()) {
        SCOPED_TRACE(row.Name);
        const auto* attachment = MainAttachment<TNamedForm, TMember>(row.Name);
        ASSERT_NE(attachment, nullptr);
        TNamedForm form;
        EXPECT_STREQ(form.*(attachment->Member), row.Name);
        EXPECT_TRUE(attached.insert(form.*(attachment->Member)).second) << "two rows share a member";
        const bool statistic = row.Role.Kind == TRoleKind::Pure || row.Role.Kind == TRoleKind::Boosted;
        ASSERT_EQ(attachment->Change != nullptr, statistic);
        if (statistic) {
            (form.*(attachment->Change))();
            EXPECT_EQ(form.Ran, std::string(row.Name) + "Change");
        }
    }
    // Nothing attached that is no row.
    EXPECT_EQ((MainAttachments<TNamedForm, TMember>().size()), MainControls().size());
    EXPECT_EQ((MainAttachment<TNamedForm, TMember>("Memo1")), nullptr);
}

// Each button of the main window runs the handler named after it; the about window's
// command has no handler here.
TEST(MainHandlersTest, EveryButtonsCommandRunsTheHandlerOfItsName)
{
    for (const TControlRow& row : MainControls()) {
        SCOPED_TRACE(row.Name);
        const auto handler = CommandHandler<TNamedForm>(row.Command);
        ASSERT_EQ(handler != nullptr, row.Kind == TControlKind::Button);
        if (!handler)
            continue;
        TNamedForm form;
        (form.*handler)();
        EXPECT_EQ(form.Ran, std::string(row.Name) + "Click");
    }
    for (const TControlRow& row : AboutControls())
        EXPECT_EQ(CommandHandler<TNamedForm>(row.Command), nullptr) << row.Name;
}

} // namespace
