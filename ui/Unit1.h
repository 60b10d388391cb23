#pragma once
// The main window: three groups of fields, six bar gauges and three buttons. Every
// control is one row of the table in Unit1.cpp (place, text, tab position, accessible
// name, role); the window, its tab chain, its accessible names, its lookups by role and
// its statistic bindings are all built from those rows. It owns the statistic-field
// rules and binds its ten statistic fields to them; its handlers read fields, call the
// calculation and write the results. It does no arithmetic and keeps no number outside
// its fields.

#include "ElementalPower.h"
#include "Form.h"
#include "StatFields.h"

#include <cstdint>
#include <vector>

class QLabel;
class QScrollArea;
class TButton;
class TEdit;
class TGauge;
class TGroupBox;

// What a control stands for: a statistic field (pure or boosted), an element's spell
// field, power field or gauge, or the rank field. Labels, groups and buttons have none.
enum class TRoleKind : uint8_t { None, Pure, Boosted, Spell, Power, Gauge, Rank };

struct TRole {
    TRoleKind Kind = TRoleKind::None;
    uint8_t Index = 0; // the statistic for Pure and Boosted, the element for Spell, Power and Gauge
    bool operator==(const TRole&) const = default;
};

constexpr TRole PureRole(TStat stat) { return {TRoleKind::Pure, static_cast<uint8_t>(stat)}; }
constexpr TRole BoostedRole(TStat stat) { return {TRoleKind::Boosted, static_cast<uint8_t>(stat)}; }
constexpr TRole SpellRole(TElement element) { return {TRoleKind::Spell, static_cast<uint8_t>(element)}; }
constexpr TRole PowerRole(TElement element) { return {TRoleKind::Power, static_cast<uint8_t>(element)}; }
constexpr TRole GaugeRole(TElement element) { return {TRoleKind::Gauge, static_cast<uint8_t>(element)}; }
constexpr TRole RankRole() { return {TRoleKind::Rank, 0}; }

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Handlers, named after their control and event.
    void FormActivate();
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

    // Lookups by role. Control returns nullptr for TRoleKind::None; RoleOf returns a
    // role of kind None for a control that has none or is not in this window.
    QWidget* Control(TRole role) const;
    TRole RoleOf(const QWidget* control) const;
    TEdit* PureField(TStat stat) const;
    TEdit* BoostedField(TStat stat) const;
    TEdit* SpellField(TElement element) const;
    TEdit* PowerField(TElement element) const;
    TGauge* Gauge(TElement element) const;

    // The controls that Tab walks, in order (Shift+Tab walks them backwards).
    std::vector<QWidget*> TabChain() const;
    // Every entry field, in tab order.
    std::vector<TEdit*> Fields() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void BindStatFields();
    void EnsureActivated();

    TErrorReport FErrorReport;
    TStatFields FStatFields;
    QScrollArea* FScrollArea = nullptr;
    QWidget* FCanvas = nullptr;
    bool FActivated = false;
};

extern TForm1* Form1;
