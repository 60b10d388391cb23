#pragma once
// A fresh main window and about window per test, shown and active, with the ways a user
// changes a field: typing key by key, or pasting a whole text in one change.

#include "Edit.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WorkedExample.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

class TWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenWindows(); }

    void TearDown() override
    {
        FForm2.reset();
        FForm1.reset();
    }

    // Replaces the windows by fresh ones, for a table whose every row starts anew.
    void OpenWindows()
    {
        TearDown();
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
        Paste(FForm1->BoostedField(TStat::Sag), QString::number(WorkedExample.BoostedSag));
        Paste(FForm1->BoostedField(TStat::Int), QString::number(WorkedExample.BoostedInt));
        for (const TElement element : AllElements)
            Paste(FForm1->SpellField(element), QString::number(WorkedExample.SpellPower[Index(element)]));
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
};
