// Writes the windows' icon, the picture compiled into the program from MainIcon.xpm, as
// a PNG file with its transparency, read and written by Qt's own image code.
//
// Usage: IconToPng OUTPUT.png
#include "icons/MainIcon.xpm"

#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QImage icon = QImage(MainIconXpm).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
