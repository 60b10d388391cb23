#pragma once
// The main window: three groups of fields, six bar gauges and three buttons, a view on
// the window's model (form/FormModel.h), which it owns. Every control is one row of
// MainControls() (form/Controls.h: place, text, tab position, accessible name, role,
// command), which every view reads; the table every view's main window shares
// (form/MainHandlers.h) attaches each row to its member, each statistic field's change
// and each button's command to its named handler. Each field is bound to the model's
// field of its row. Every handler is one call into the model. The window moves texts,
// colours, values and focus, and draws; every rule, the error boundary and the first
// activation's "once" are the model's.

#include "Controls.h"
#include "ElementalPower.h"
#include "Form.h"
#include "FormModel.h"

#include <string_view>

class QLabel;
class QScrollArea;
class TButton;
class TEdit;
class TGauge;
class TGroupBox;

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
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
    TGroupBox *GroupBox1, *GroupBox3, *GroupBox4;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QLabel *Label20, *Label21, *Label22, *Label23, *Label24, *Label26, *Label46, *Label47;
    QLabel *Label28, *Label29, *Label30, *Label31, *Label32, *Label45;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10;
    TEdit *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit30, *Edit39;
    TEdit *Edit32, *Edit33, *Edit34, *Edit35, *Edit37, *Edit38;
    TGauge *Gauge1, *Gauge2, *Gauge3, *Gauge4, *Gauge5, *Gauge7;
    TButton *Button1, *Button2, *Button3;

    // Lookups by name and by role; nullptr for a name that is no row of MainControls()
    // and for TRoleKind::None.
    QWidget* Control(std::string_view name) const;
    QWidget* Control(TRole role) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    // Shows the model's new text, colour or value of the control of `row`.
    void Display(const TControlRow& row);
    void EnsureActivated();

    TFormModel FModel;
    QScrollArea* FScrollArea = nullptr;
    QWidget* FCanvas = nullptr;
};

extern TForm1* Form1;
