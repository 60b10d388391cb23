#pragma once
// The main window: three groups of fields, six bar gauges and three buttons, placed as
// the table in Unit1.cpp says. It owns the statistic-field rules and binds its ten
// statistic fields to them; its handlers read fields, call the calculation and write
// the results. It does no arithmetic and keeps no number outside its fields.

#include "ElementalPower.h"
#include "Form.h"
#include "StatFields.h"

#include <array>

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

    // Handlers, named after their control and event.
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

    bool Activated() const { return FActivated; }
    TStatFields& StatFields() { return FStatFields; }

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

    // Per element, in window order.
    TEdit* SpellField(TElement element) const;
    TEdit* PowerField(TElement element) const;
    TGauge* Gauge(TElement element) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void EnsureActivated();

    TErrorReport FErrorReport;
    TStatFields FStatFields;
    QScrollArea* FScrollArea = nullptr;
    QWidget* FCanvas = nullptr;
    bool FActivated = false;
};

extern TForm1* Form1;
