#pragma once
// Records every error box that opens while it lives and closes it with OK, as a user
// would, so that a test can drive the window and then read what the boxes said.

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

struct TSeenBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon;
    Qt::TextFormat Format;
    int ButtonCount;
    QSize Size;             // the box's size as it was shown
    QAccessible::Role Role; // what assistive technologies are told it is
    QString AccessibleName;
    bool TextIsAccessible; // a node of its accessibility tree is named its text
};

class TBoxWatcher {
public:
    TBoxWatcher()
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Poll(); });
        FTimer.start();
    }

    const std::vector<TSeenBox>& Boxes() const { return FBoxes; }
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const TSeenBox& box : FBoxes)
            texts.push_back(box.Text);
        return texts;
    }
    void Clear() { FBoxes.clear(); }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == FLast)
            return;
        FLast = box;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
        FBoxes.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                          static_cast<int>(box->buttons().size()), box->size(),
                          node ? node->role() : QAccessible::NoRole, node ? node->text(QAccessible::Name) : QString(),
                          Names(node, box->text())});
        box->button(QMessageBox::Ok)->click();
    }

    // Whether `node` or a node below it is named `text`.
    static bool Names(QAccessibleInterface* node, const QString& text)
    {
        if (!node)
            return false;
        if (node->text(QAccessible::Name) == text)
            return true;
        for (int i = 0; i < node->childCount(); ++i) {
            if (Names(node->child(i), text))
                return true;
        }
        return false;
    }

    QTimer FTimer;
    QPointer<QMessageBox> FLast;
    std::vector<TSeenBox> FBoxes;
};
