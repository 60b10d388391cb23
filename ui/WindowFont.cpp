#include "WindowFont.h"

#include "Controls.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QString>

#include <algorithm>

QFont WindowFont()
{
    // The layout was drawn for text 13 pixels high: a sans-serif face whose text is that
    // high at 11 pixels, and narrow enough for the labels' widths. The package depends on
    // the font package that holds it.
    QFont font(QString::fromLatin1(FontFace));
    font.setPixelSize(FontPixelSize);
    font.setStyleHint(QFont::SansSerif);
    if (QFontInfo(font).family() == font.family())
        return font;

    // The face is missing (another distribution, a trimmed system), and the one found in
    // its place is often wider or taller: the rank label would need a third line and the
    // labels would grow past their groups' edges. So the face found is made no taller
    // than the layout's text height and narrowed until the longest caption is no wider
    // than in the layout's face.
    const QString longestCaption = QString::fromUtf8(LongestCaption());
    while (font.pixelSize() > 6 && QFontMetrics(font).height() > TextHeight)
        font.setPixelSize(font.pixelSize() - 1);
    // Qt narrows a face that has no narrower style itself; a family with a condensed
    // style may switch to it, hence a few rounds.
    for (int round = 0; round < 4; ++round) {
        const int width = QFontMetrics(font).horizontalAdvance(longestCaption);
        if (width <= LongestCaptionWidth)
            break;
        const int stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
        font.setStretch(std::max(1, stretch * LongestCaptionWidth / width));
    }
    return font;
}
