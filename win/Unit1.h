#pragma once
// The main window: three groups of fields, six bar gauges and three buttons, a view on
// the window's model (form/FormModel.h), which it owns. Every control is one row of
// MainControls(), made by the control factory in tab order (tab order is Z order), the
// labels and gauges after, the groups last; the table every view's main window shares
// (form/MainHandlers.h) attaches each row to its member, each statistic field's change
// and each button's command to its named handler. Every handler is one call into the
// model. The window moves texts, colours, values and focus, and draws; every rule, the
// error boundary and the first activation's "once" are the model's.

#include "ElementalPower.h"
#include "Form.h"
#include "FormModel.h"

#include <string_view>

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    // Handlers, named after their control and event, each one call into the model; each
    // raises what its rule raises (the binding runs it inside the model's error
    // boundary). EditNChange runs the pure rule (Edit1 to Edit5) or the boosted rule
    // (Edit6 to Edit10) of its statistic.
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void Edit7Change();
    void Edit8Change();
    void Edit9Change();
    void Edit10Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    bool Activated() const { return FModel.Activated(); }

    // Controls, with the names of the window layout.
    HWND GroupBox1 = nullptr, GroupBox3 = nullptr, GroupBox4 = nullptr;
    HWND Label1 = nullptr, Label2 = nullptr, Label3 = nullptr, Label4 = nullptr, Label5 = nullptr, Label6 = nullptr,
         Label7 = nullptr;
    HWND Label20 = nullptr, Label21 = nullptr, Label22 = nullptr, Label23 = nullptr, Label24 = nullptr,
         Label26 = nullptr, Label46 = nullptr, Label47 = nullptr;
    HWND Label28 = nullptr, Label29 = nullptr, Label30 = nullptr, Label31 = nullptr, Label32 = nullptr,
         Label45 = nullptr;
    HWND Edit1 = nullptr, Edit2 = nullptr, Edit3 = nullptr, Edit4 = nullptr, Edit5 = nullptr, Edit6 = nullptr,
         Edit7 = nullptr, Edit8 = nullptr, Edit9 = nullptr, Edit10 = nullptr;
    HWND Edit11 = nullptr, Edit12 = nullptr, Edit13 = nullptr, Edit14 = nullptr, Edit15 = nullptr, Edit30 = nullptr,
         Edit39 = nullptr;
    HWND Edit32 = nullptr, Edit33 = nullptr, Edit34 = nullptr, Edit35 = nullptr, Edit37 = nullptr, Edit38 = nullptr;
    HWND Gauge1 = nullptr, Gauge2 = nullptr, Gauge3 = nullptr, Gauge4 = nullptr, Gauge5 = nullptr, Gauge7 = nullptr;
    HWND Button1 = nullptr, Button2 = nullptr, Button3 = nullptr;

    // Lookups by name and by role; nullptr for a name that is no row of MainControls()
    // and for TRoleKind::None.
    HWND Control(std::string_view name) const;
    HWND Control(TRole role) const;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND FirstFocus() override;
    void Layout() override;
    void Activating() override;

private:
    void CreateControls();
    // Shows the model's new text, colour or value of the control of `row`.
    void Display(const TControlRow& row);
    // The row of a control of this window, or nullptr.
    const TControlRow* RowOf(HWND control) const;
    void UpdateScrollBars();
    void Scroll(int bar, WORD request);

    TFormModel FModel;
    bool FDisplaying = false; // a write of the model's, not the user's
    int FScrollX = 0, FScrollY = 0;
};

extern TForm1* Form1;
