// The yardstick for start-up and idle measurements: one top-level Qt Widgets window with
// as many controls as the program's main window (3 group boxes, 21 labels, 23 line
// edits, 6 gauges, 3 buttons) at the same place and size, in the same style and font,
// and no logic at all.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenetre de reference"));
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    window.setFont(font);
    window.move(192, 107);
    window.resize(581, 505);

    QGroupBox* groups[3];
    for (int g = 0; g < 3; ++g) {
        groups[g] = new QGroupBox(QStringLiteral("Groupe %1").arg(g), &window);
        groups[g]->setGeometry(6 + 264 * (g % 2), 6 + 248 * (g / 2), 259, 241);
    }
    for (int i = 0; i < 21; ++i)
        (new QLabel(QStringLiteral("Etiquette %1").arg(i), groups[i % 3]))->setGeometry(8, 20 + 10 * (i / 3), 60, 13);
    for (int i = 0; i < 23; ++i)
        (new QLineEdit(QStringLiteral("0"), groups[i % 3]))->setGeometry(80 + 50 * (i % 3), 20 + 9 * (i / 3), 41, 21);
    for (int i = 0; i < 6; ++i) {
        auto* bar = new QProgressBar(groups[2]);
        bar->setGeometry(72, 100 + 20 * i, 150, 17);
    }
    for (int i = 0; i < 3; ++i)
        (new QPushButton(QStringLiteral("Bouton %1").arg(i), &window))->setGeometry(482, 44 + 36 * i, 75, 25);
    window.show();
    window.activateWindow();
    return QApplication::exec();
}
