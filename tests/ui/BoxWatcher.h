#pragma once
// Records every error box that opens while it lives and closes it with OK, as a user
// would, so that a test can drive the window and then read what the boxes said.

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
    QSize Size;          // the box's size as it was shown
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
        FBoxes.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                          static_cast<int>(box->buttons().size()), box->size()});
        box->button(QMessageBox::Ok)->click();
    }

    QTimer FTimer;
    QPointer<QMessageBox> FLast;
    std::vector<TSeenBox> FBoxes;
};
