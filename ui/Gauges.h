#pragma once
// TGauge is a horizontal bar gauge: a 1-pixel frame around a background (form/Controls.h
// gives both colours and the frame's width at any scale), a bar filled from the left in
// proportion to Progress within [MinValue, MaxValue], and the whole percentage written
// in the middle by inverting the pixels under the glyphs.
// It never takes the focus and lays nothing out: its owner sets its geometry.
// It has no signals and accepts no input; it only shows a value.
// Assistive technologies see it as a read-only progress bar: its value is Progress
// within [MinValue, MaxValue], its text the percentage drawn, its name the one its
// owner gives with setAccessibleName.

#include "Controls.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class TGauge : public QWidget {
    Q_OBJECT

public:
    explicit TGauge(QWidget* parent = nullptr);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    int Progress() const { return FProgress; }
    QColor ForeColor() const { return FForeColor; }
    int PercentDone() const;

    // The bounds always keep MinValue <= MaxValue: setting one past the other drags the
    // other along. Progress is then brought back inside the new range.
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetProgress(int value);
    void SetForeColor(const QColor& color);
    void SetBackColor(const QColor& color);

    // The picture of the gauge at its current size and place, exactly as it is put on a
    // screen with `devicePixelRatio` device pixels per pixel: the device pixels it covers
    // there (about that many times its size; see Compose), with that ratio set on the
    // image. The frame is as many device pixels thick as the ratio rounds to, the bar is
    // filled to the device pixel, and the text is drawn at the device resolution, not
    // enlarged from a smaller picture.
    QImage Compose(qreal devicePixelRatio = 1.0) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Keeps Progress in range and repaints if that moved the percentage shown.
    void ApplyRange(int oldPercent);
    // Tells assistive technologies, if any listen, that the value or its range moved.
    void AnnounceValue();

    int FMinValue = 0;
    int FMaxValue = 100;
    int FProgress = 0;
    QColor FForeColor = QColor(0, 0, 0);
    QColor FBackColor = QColor(Red(GaugeBackColor), Green(GaugeBackColor), Blue(GaugeBackColor));
};
