#pragma once
// The main window's side of its rows, for every view's TForm1: which member holds the
// control of each row of MainControls(), which named handler a statistic field's change
// runs, and which named handler each button's command runs. Every view's TForm1 has the
// same member and handler names, so the table is written once, as a template over the
// form class; the type of a member (a widget pointer, a window handle) is the view's.
// Making the controls, binding the events and showing the model stay in each view.
// Standard C++ only.

#include "Controls.h"

#include <span>
#include <string_view>

// One row's attachment. `TMember` is a pointer to a member of `TMainForm`, or a variant
// of such pointers where the members are of different types; Change is the statistic
// field's change handler, nullptr for every other control.
template <class TMainForm, class TMember>
struct TMainAttachment {
    const char* Name;
    TMember Member;
    void (TMainForm::*Change)() = nullptr;
};

// Every control of the main window, one attachment per row of MainControls().
template <class TMainForm, class TMember>
std::span<const TMainAttachment<TMainForm, TMember>> MainAttachments()
{
    using F = TMainForm;
// The control's name and its member, written once.
#define CONTROL(member) #member, &F::member
    // clang-format off
    static const TMainAttachment<F, TMember> attachments[] = {
        {CONTROL(GroupBox1)}, {CONTROL(GroupBox3)}, {CONTROL(GroupBox4)},

        {CONTROL(Label1)}, {CONTROL(Label2)}, {CONTROL(Label3)}, {CONTROL(Label4)}, {CONTROL(Label5)},
        {CONTROL(Label6)}, {CONTROL(Label7)},
        {CONTROL(Label20)}, {CONTROL(Label21)}, {CONTROL(Label22)}, {CONTROL(Label23)}, {CONTROL(Label24)},
        {CONTROL(Label26)}, {CONTROL(Label46)}, {CONTROL(Label47)},
        {CONTROL(Label28)}, {CONTROL(Label29)}, {CONTROL(Label30)}, {CONTROL(Label31)}, {CONTROL(Label32)},
        {CONTROL(Label45)},

        {CONTROL(Gauge1)}, {CONTROL(Gauge2)}, {CONTROL(Gauge3)}, {CONTROL(Gauge4)}, {CONTROL(Gauge5)},
        {CONTROL(Gauge7)},

        {CONTROL(Edit1), &F::Edit1Change},
        {CONTROL(Edit2), &F::Edit2Change},
        {CONTROL(Edit3), &F::Edit3Change},
        {CONTROL(Edit4), &F::Edit4Change},
        {CONTROL(Edit5), &F::Edit5Change},
        {CONTROL(Edit6), &F::Edit6Change},
        {CONTROL(Edit7), &F::Edit7Change},
        {CONTROL(Edit8), &F::Edit8Change},
        {CONTROL(Edit9), &F::Edit9Change},
        {CONTROL(Edit10), &F::Edit10Change},
        {CONTROL(Edit11)}, {CONTROL(Edit12)}, {CONTROL(Edit13)}, {CONTROL(Edit14)}, {CONTROL(Edit15)},
        {CONTROL(Edit30)}, {CONTROL(Edit39)},
        {CONTROL(Edit32)}, {CONTROL(Edit33)}, {CONTROL(Edit34)}, {CONTROL(Edit35)}, {CONTROL(Edit37)},
        {CONTROL(Edit38)},

        {CONTROL(Button1)}, {CONTROL(Button2)}, {CONTROL(Button3)},
    };
    // clang-format on
#undef CONTROL
    return attachments;
}

// The attachment of the row named `name`, or nullptr for a name the window lacks.
template <class TMainForm, class TMember>
const TMainAttachment<TMainForm, TMember>* MainAttachment(std::string_view name)
{
    for (const auto& attachment : MainAttachments<TMainForm, TMember>()) {
        if (attachment.Name == name)
            return &attachment;
    }
    return nullptr;
}

// The handler of a main window button's command; nullptr for a command the main window
// has no button for.
template <class TMainForm>
void (TMainForm::*CommandHandler(TCommand command))()
{
    switch (command) {
    case TCommand::Quit: return &TMainForm::Button1Click;
    case TCommand::Calculate: return &TMainForm::Button2Click;
    case TCommand::About: return &TMainForm::Button3Click;
    case TCommand::Close:
    case TCommand::None: break;
    }
    return nullptr;
}
