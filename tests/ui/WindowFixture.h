#pragma once
// A fresh main window and about window per test, shown and active, with the ways a user
// changes a field: typing key by key, or pasting a whole text in one change; and a
// process of its own for a test that ends the application's run.

#include "Application.h"
#include "Edit.h"
#include "Gauges.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WorkedExample.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The main window's controls by what they stand for, over its lookup by role
// (TForm1::Control); tests ask for them so rather than by name.
inline TEdit* PureField(const TForm1& form, TStat stat)
{
    return static_cast<TEdit*>(form.Control(PureRole(stat)));
}

inline TEdit* BoostedField(const TForm1& form, TStat stat)
{
    return static_cast<TEdit*>(form.Control(BoostedRole(stat)));
}

inline TEdit* SpellField(const TForm1& form, TElement element)
{
    return static_cast<TEdit*>(form.Control(SpellRole(element)));
}

inline TEdit* PowerField(const TForm1& form, TElement element)
{
    return static_cast<TEdit*>(form.Control(PowerRole(element)));
}

inline TGauge* Gauge(const TForm1& form, TElement element)
{
    return static_cast<TGauge*>(form.Control(GaugeRole(element)));
}

// The role of a control of the main window; a role of kind None for a control that has
// none or is not in the window.
inline TRole RoleOf(const TForm1& form, const QWidget* control)
{
    for (const TControlRow& row : MainControls()) {
        if (form.Control(row.Name) == control)
            return row.Role;
    }
    return {};
}

// The controls that Tab walks, in order (Shift+Tab walks them backwards).
inline std::vector<QWidget*> TabChain(const TForm1& form)
{
    std::vector<QWidget*> chain;
    for (const TControlRow* row : TabOrder(MainControls()))
        chain.push_back(form.Control(row->Name));
    return chain;
}

// Every entry field, in tab order.
inline std::vector<TEdit*> Fields(const TForm1& form)
{
    std::vector<TEdit*> fields;
    for (QWidget* control : TabChain(form)) {
        if (auto* field = qobject_cast<TEdit*>(control))
            fields.push_back(field);
    }
    return fields;
}

class TWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenWindows(); }

    void TearDown() override
    {
        CloseWindows();
        // The tests of a process share its application object, which must not end before
        // the last of them: an end request still queued is taken here at the latest.
        if (!InOwnProcess()) {
            QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
            EXPECT_FALSE(Application->Terminated())
                << "a test that ends the run runs in its own process (RunInOwnProcess)";
        }
    }

    // Replaces the windows by fresh ones, for a table whose every row starts anew.
    void OpenWindows()
    {
        CloseWindows();
        FForm1 = std::make_unique<TForm1>();
        FForm2 = std::make_unique<TForm2>();
        FForm1->show();
        FForm1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm1.get()));
    }

    // Replaces a field's text as a user would: select all, then type.
    static void Type(TEdit* edit, const QString& text)
    {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Replaces a field's text in one user change: select all, paste.
    static void Paste(TEdit* edit, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    // Whether this process is the one that RunInOwnProcess() started.
    static bool InOwnProcess() { return qEnvironmentVariableIsSet(OwnProcessVariable); }

    // Runs the current test once more, alone, in a new process of this program, and fails
    // with that run's output unless it passes there. For a test that ends the
    // application's run: like the program, the application object takes the end request
    // once (TApplication::Terminate), so in a process shared with other tests only the
    // first test to end the run would see the request taken, and the tests after it would
    // run in an application that has ended.
    static void RunInOwnProcess()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Neither this run's sharding, repetition and shuffling nor its report file.
        for (const QString& variable : environment.keys()) {
            if (variable.startsWith(QLatin1String("GTEST_")))
                environment.remove(variable);
        }
        environment.insert(QString::fromLatin1(OwnProcessVariable), QStringLiteral("1"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
        ASSERT_TRUE(run.waitForFinished(60'000)) << "the run of " << name.toStdString() << " alone did not end";
        const std::string output = QString::fromLocal8Bit(run.readAll()).toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(run.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    static QString Text(TEdit* edit) { return edit->text(); }

    // The error box's text for a field text that holds no integer.
    static QString NotInteger(const QString& text)
    {
        return QString::fromStdString(NotIntegerBoxText(text.toStdString()));
    }

    // Pastes the worked example's boosted Sag and Int (straight into the boosted fields)
    // and its spell powers.
    void EnterWorkedExample() const
    {
        Paste(BoostedField(*FForm1, TStat::Sag), QString::number(WorkedExample.BoostedSag));
        Paste(BoostedField(*FForm1, TStat::Int), QString::number(WorkedExample.BoostedInt));
        for (const TElement element : AllElements)
            Paste(SpellField(*FForm1, element), QString::number(WorkedExample.SpellPower[Index(element)]));
    }

    // Every field's text, by name.
    std::map<QString, QString> Snapshot() const
    {
        std::map<QString, QString> texts;
        for (TEdit* edit : FForm1->findChildren<TEdit*>())
            texts[edit->objectName()] = edit->text();
        return texts;
    }

    std::unique_ptr<TForm1> FForm1;
    std::unique_ptr<TForm2> FForm2;

private:
    static constexpr char OwnProcessVariable[] = "PUISSANCE_TEST_IN_OWN_PROCESS";

    void CloseWindows()
    {
        FForm2.reset();
        FForm1.reset();
    }
};
