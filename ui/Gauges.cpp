#include "Gauges.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

// Qt describes a plain QWidget as a bare client area with no value; a screen reader would
// say nothing of the bar. This reports what the bar shows, the way Qt reports its own
// progress bar, and ignores writes: the gauge takes no input.
class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TGaugeAccessible(TGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return QString::fromStdString(GaugeText(Gauge()->PercentDone()));
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return Gauge()->Progress(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Gauge()->MaxValue(); }
    QVariant minimumValue() const override { return Gauge()->MinValue(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    TGauge* Gauge() const { return static_cast<TGauge*>(widget()); }
};

QAccessibleInterface* GaugeAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks for each class up the object's hierarchy; answer for this class alone so
    // that a subclass with an interface of its own keeps it.
    if (object && object->isWidgetType() && className == QLatin1String(TGauge::staticMetaObject.className()))
        return new TGaugeAccessible(static_cast<TGauge*>(object));
    return nullptr;
}

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent)
{
    // Registered with the first gauge, so that every program or test showing one gets it.
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(&GaugeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);
    setFocusPolicy(Qt::NoFocus);
    // Compose() covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TGauge::PercentDone() const
{
    const int64_t span = static_cast<int64_t>(FMaxValue) - FMinValue;
    if (span == 0)
        return 0;
    // Integer division truncates toward zero; the span of two ints needs 64 bits.
    return static_cast<int>((static_cast<int64_t>(FProgress) - FMinValue) * 100 / span);
}

void TGauge::SetMinValue(int value)
{
    if (value == FMinValue)
        return;
    const int oldPercent = PercentDone();
    FMinValue = value;
    FMaxValue = std::max(FMaxValue, value);
    ApplyRange(oldPercent);
}

void TGauge::SetMaxValue(int value)
{
    if (value == FMaxValue)
        return;
    const int oldPercent = PercentDone();
    FMaxValue = value;
    FMinValue = std::min(FMinValue, value);
    ApplyRange(oldPercent);
}

void TGauge::SetProgress(int value)
{
    value = std::clamp(value, FMinValue, FMaxValue);
    if (value == FProgress)
        return;
    const int oldPercent = PercentDone();
    FProgress = value;
    // Only the percentage is drawn, so a move within the same percent is invisible.
    if (PercentDone() != oldPercent)
        update();
    AnnounceValue();
}

void TGauge::ApplyRange(int oldPercent)
{
    FProgress = std::clamp(FProgress, FMinValue, FMaxValue);
    if (PercentDone() != oldPercent)
        update();
    AnnounceValue();
}

void TGauge::AnnounceValue()
{
    // The check keeps Qt from building the interface while nothing listens.
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, FProgress);
    QAccessible::updateAccessibility(&event);
}

void TGauge::SetForeColor(const QColor& color)
{
    if (color == FForeColor)
        return;
    FForeColor = color;
    update();
}

void TGauge::SetBackColor(const QColor& color)
{
    if (color == FBackColor)
        return;
    FBackColor = color;
    update();
}

QImage TGauge::Compose(qreal devicePixelRatio) const
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // As many device pixels as the widget covers on the window: Qt rounds each edge of its
    // place in the window to the nearest device pixel, so at a fractional scale the size
    // depends on the place. At 1.25, a gauge 411 pixels wide at x = 78 spans 97.5..611.25,
    // shown as 98..611, 513 device pixels; at x = 80, 514. A picture larger than that
    // would lose its right or bottom frame to the clip.
    const QPoint place = mapTo(window(), QPoint(0, 0));
    const QSize size(qRound((place.x() + width()) * ratio) - qRound(place.x() * ratio),
                     qRound((place.y() + height()) * ratio) - qRound(place.y() * ratio));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(QColor(Red(GaugeFrameColor), Green(GaugeFrameColor), Blue(GaugeFrameColor)));

    // The fills work in device pixels; the ratio is set on the image at the end.
    const int frame = GaugeFrameWidth(ratio);
    const QRect inner = QRect(QPoint(0, 0), size).adjusted(frame, frame, -frame, -frame);
    if (inner.isEmpty()) {
        image.setDevicePixelRatio(ratio);
        return image;
    }
    const int percent = PercentDone();
    {
        QPainter painter(&image);
        painter.fillRect(inner, FBackColor);
        const int filled = GaugeFilledWidth(inner.width(), percent);
        if (filled > 0)
            painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), FForeColor);
    }

    // The text is drawn aliased into its own mask so that "covered by a glyph" is a
    // yes/no question per device pixel; inverting rather than painting a colour keeps it
    // readable over both the bar and the background, whatever their colours. The mask
    // carries the ratio, so the glyphs are rasterised at the device's size.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QFont textFont = font();
        textFont.setStyleStrategy(QFont::NoAntialias);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setFont(textFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(0, 0), QSizeF(size) / ratio), Qt::AlignCenter,
                         QString::fromStdString(GaugeText(percent)));
    }
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        const auto* glyph = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (qAlpha(glyph[x]) != 0)
                pixel[x] ^= 0x00FFFFFFu; // 255 - each of R, G and B; alpha stays opaque
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QSize TGauge::sizeHint() const
{
    return QSize(150, fontMetrics().height() + 4);
}

void TGauge::paintEvent(QPaintEvent*)
{
    // At the scale of the screen the widget is on, so that nothing is enlarged afterwards.
    QPainter(this).drawImage(0, 0, Compose(devicePixelRatioF()));
}

#include "moc_Gauges.cpp"
