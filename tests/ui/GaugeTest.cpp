// Tests of the bar gauge: the filled width, the clamping and percentage of Progress,
// when it asks to be repainted, and the exact pixels of the picture it draws.

#include "Gauges.h"
#include "OffscreenPlatform.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// gtest_main owns main(), so the QApplication is made by a global environment, created
// before the first test and destroyed before main() returns.
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        UseOffscreenPlatformByDefault();
        FApplication = std::make_unique<QApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    int FArgc = 1;
    char FName[12] = "gauge_tests";
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<QApplication> FApplication;
};

[[maybe_unused]] const auto* const QtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// The size the gauges have in the window.
constexpr int GaugeWidth = 411;
constexpr int GaugeHeight = 17;
constexpr int InnerWidth = GaugeWidth - 2;

QRgb Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0x00FFFFFFu;
}
QRgb Rgb(const QColor& color)
{
    return color.rgb() & 0x00FFFFFFu;
}
QRgb Complement(QRgb rgb)
{
    return rgb ^ 0x00FFFFFFu;
}

constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Black = 0x000000;

// A gauge at the real size with a fixed pixel font, so that the text always sits well
// inside the middle of the bar.
std::unique_ptr<TGauge> MakeGauge(int progress, const QColor& fore = QColor(0, 128, 0))
{
    auto gauge = std::make_unique<TGauge>();
    gauge->resize(GaugeWidth, GaugeHeight);
    QFont font = gauge->font();
    font.setPixelSize(11);
    gauge->setFont(font);
    gauge->SetForeColor(fore);
    gauge->SetProgress(progress);
    return gauge;
}

QImage Grabbed(TGauge& gauge)
{
    return gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A small full gauge whose text is far taller and wider than the gauge itself.
void OverflowTheText(TGauge& gauge)
{
    gauge.resize(24, 9);
    QFont font = gauge.font();
    font.setPixelSize(30);
    font.setBold(true);
    gauge.setFont(font);
    gauge.SetProgress(100);
}

// `text` in black on white as an aliased rendering draws it, centred in a gauge-sized
// picture of `ratio` device pixels per pixel: apart from the gauge's code, with the
// painter's own scaling, so at a ratio of 2 the glyphs are rasterised at twice the size.
QImage AliasedText(const QFont& gaugeFont, qreal ratio, const QString& text)
{
    QImage aliased(qRound(GaugeWidth * ratio), qRound(GaugeHeight * ratio), QImage::Format_RGB32);
    aliased.setDevicePixelRatio(ratio);
    aliased.fill(Qt::white);
    QFont font = gaugeFont;
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&aliased);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, GaugeWidth, GaugeHeight), Qt::AlignCenter, text);
    return aliased;
}

void ExpectBlackFrame(const QImage& image)
{
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int x = 0; x <= right; ++x) {
        ASSERT_EQ(Rgb(image, x, 0), Black) << "top edge, x=" << x;
        ASSERT_EQ(Rgb(image, x, bottom), Black) << "bottom edge, x=" << x;
    }
    for (int y = 0; y <= bottom; ++y) {
        ASSERT_EQ(Rgb(image, 0, y), Black) << "left edge, y=" << y;
        ASSERT_EQ(Rgb(image, right, y), Black) << "right edge, y=" << y;
    }
}

// Every inner pixel of columns [fromX, toX] is one of the two colours given; returns how
// many are the second one.
int CountInColumns(const QImage& image, int fromX, int toX, QRgb plain, QRgb inverted)
{
    int invertedCount = 0;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = fromX; x <= toX; ++x) {
            const QRgb rgb = Rgb(image, x, y);
            EXPECT_TRUE(rgb == plain || rgb == inverted) << "pixel (" << x << "," << y << ") = " << std::hex << rgb;
            if (rgb == inverted)
                ++invertedCount;
        }
    }
    return invertedCount;
}

// Positions where the picture differs from what it would be without the text.
std::set<std::pair<int, int>> TextPixels(const QImage& image, int filled, QRgb fore, QRgb back)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (Rgb(image, x, y) != (x <= filled ? fore : back))
                pixels.insert({x, y});
    return pixels;
}

// ---------------------------------------------------------------------------------

TEST(GaugeProgressTest, ClampsAndComputesPercentage)
{
    struct Case {
        int Min;
        int Max;
        int Set;
        int ExpectedProgress;
        int ExpectedPercent;
    };
    // clang-format off
    const Case cases[] = {
        {0, 100, 150, 100, 100},
        {0, 100, -20, 0, 0},
        {0, 100, 57, 57, 57},
        {0, 100, 100, 100, 100},
        {0, 100, 1, 1, 1},
        {50, 150, 100, 100, 50},
        {50, 150, 0, 50, 0},
        {50, 150, 999, 150, 100},
        {0, 3, 2, 2, 66},
        {0, 1000, 999, 999, 99},
        {-100, 100, 0, 0, 50},
        {-100, 100, -99, -99, 0},
        {7, 7, 7, 7, 0},
        {7, 7, 100, 7, 0},
        {-2'000'000'000, 2'000'000'000, 1'999'999'999, 1'999'999'999, 99},
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX, 100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Set << " in " << c.Min << ".." << c.Max);
        TGauge gauge;
        gauge.SetMaxValue(c.Max);
        gauge.SetMinValue(c.Min);
        ASSERT_EQ(gauge.MinValue(), c.Min);
        ASSERT_EQ(gauge.MaxValue(), c.Max);
        gauge.SetProgress(c.Set);
        EXPECT_EQ(gauge.Progress(), c.ExpectedProgress);
        EXPECT_EQ(gauge.PercentDone(), c.ExpectedPercent);
    }
}

TEST(GaugeStateTest, BoundsStayOrderedAndProgressFollowsThem)
{
    TGauge gauge;
    gauge.SetProgress(80);
    gauge.SetMaxValue(60);
    EXPECT_EQ(gauge.Progress(), 60);
    gauge.SetMinValue(70);
    EXPECT_EQ(gauge.MinValue(), 70);
    EXPECT_EQ(gauge.MaxValue(), 70);
    EXPECT_EQ(gauge.Progress(), 70);
    EXPECT_EQ(gauge.PercentDone(), 0);
    gauge.SetMaxValue(20);
    EXPECT_EQ(gauge.MinValue(), 20);
    EXPECT_EQ(gauge.MaxValue(), 20);
    EXPECT_EQ(gauge.Progress(), 20);
}

// ---------------------------------------------------------------------------------

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return QObject::eventFilter(watched, event);
    }
};

class GaugeRepaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FGauge = MakeGauge(10);
        FGauge->installEventFilter(&FCounter);
        FGauge->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FGauge.get()));
        Settle();
        ASSERT_GE(FCounter.Count, 1) << "a shown gauge is painted at least once";
        FCounter.Count = 0;
    }

    // Lets any pending update turn into a paint.
    static void Settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCoreApplication::processEvents();
    }

    TPaintCounter FCounter;
    std::unique_ptr<TGauge> FGauge;
};

// A gauge repaints when, and only when, the picture it draws changes: the percentage
// (moved by the progress or the bounds) or the bar's colour. Each row acts on the gauge
// as the rows above left it, from 10 of 0..100.
TEST_F(GaugeRepaintTest, RepaintsOnlyWhenTheDrawnPictureChanges)
{
    struct Case {
        const char* Action;
        void (*Act)(TGauge&);
        int Repaints;
    };
    // clang-format off
    const Case cases[] = {
        {"the same progress, 10", [](TGauge& gauge) { gauge.SetProgress(10); }, 0},
        {"a new percentage, 57", [](TGauge& gauge) { gauge.SetProgress(57); }, 1},
        {"100", [](TGauge& gauge) { gauge.SetProgress(100); }, 1},
        {"150, clamped to the current 100", [](TGauge& gauge) { gauge.SetProgress(150); }, 0},
        {"a maximum of 1000: 100 is 10%", [](TGauge& gauge) { gauge.SetMaxValue(1000); }, 1},
        {"105 of 1000, still 10%", [](TGauge& gauge) { gauge.SetProgress(105); }, 0},
        {"a minimum of 50: 105 is 5%", [](TGauge& gauge) { gauge.SetMinValue(50); }, 1},
        {"a new colour", [](TGauge& gauge) { gauge.SetForeColor(Qt::red); }, 1},
        {"the same colour", [](TGauge& gauge) { gauge.SetForeColor(Qt::red); }, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        FCounter.Count = 0;
        c.Act(*FGauge);
        Settle();
        EXPECT_EQ(FCounter.Count, c.Repaints);
    }
}

// ---------------------------------------------------------------------------------

// The composed picture; GaugeScreenScaleTest.GrabIsComposedAtTheScreenScale shows that
// the screen gets exactly this.
class GaugePixelTest : public ::testing::Test {
protected:
    static QImage Picture(TGauge& gauge)
    {
        QImage image = gauge.Compose();
        EXPECT_EQ(image.size(), QSize(GaugeWidth, GaugeHeight));
        return image;
    }
};

TEST_F(GaugePixelTest, EmptyGaugeIsWhiteWithBlackTextInTheMiddle)
{
    {
        auto gauge = MakeGauge(0);
        const QImage image = Picture(*gauge);
        ExpectBlackFrame(image);
        EXPECT_GT(CountInColumns(image, 1, InnerWidth, White, Black), 0);
        // The text is centred: its bounding box straddles the middle of the gauge.
        const auto text = TextPixels(image, 0, 0, White);
        ASSERT_FALSE(text.empty());
        int left = GaugeWidth, right = 0, top = GaugeHeight, bottom = 0;
        for (const auto& [x, y] : text) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        EXPECT_LE(std::abs((left + right) - (GaugeWidth - 1)), 3) << left << ".." << right;
        EXPECT_LE(std::abs((top + bottom) - (GaugeHeight - 1)), 4) << top << ".." << bottom;
    }
}

TEST_F(GaugePixelTest, PartlyFilledGaugeStopsAtTheExactColumn)
{
    auto gauge = MakeGauge(57);
    const QImage image = Picture(*gauge);
    ExpectBlackFrame(image);
    const QRgb fore = Rgb(QColor(0, 128, 0));
    const int lastFilled = 1 + 233 - 1;
    // The text lies wholly inside the bar, so it shows as the bar's complement only.
    EXPECT_GT(CountInColumns(image, 1, lastFilled, fore, Complement(fore)), 0);
    EXPECT_EQ(CountInColumns(image, lastFilled + 1, InnerWidth, White, Black), 0);
    for (int y = 1; y < GaugeHeight - 1; ++y) {
        EXPECT_EQ(Rgb(image, 1, y), fore) << y;
        EXPECT_EQ(Rgb(image, lastFilled, y), fore) << y;
        EXPECT_EQ(Rgb(image, lastFilled + 1, y), White) << y;
        EXPECT_EQ(Rgb(image, InnerWidth, y), White) << y;
    }
}

TEST_F(GaugePixelTest, FullGaugeIsFilledToTheFrame)
{
    {
        auto gauge = MakeGauge(100);
        const QImage image = Picture(*gauge);
        ExpectBlackFrame(image);
        const QRgb fore = Rgb(QColor(0, 128, 0));
        EXPECT_GT(CountInColumns(image, 1, InnerWidth, fore, Complement(fore)), 0);
        for (int y = 1; y < GaugeHeight - 1; ++y) {
            EXPECT_EQ(Rgb(image, 1, y), fore) << y;
            EXPECT_EQ(Rgb(image, InnerWidth, y), fore) << y;
        }
    }
}

TEST_F(GaugePixelTest, TextOnAFullBarShowsTheComplementColour)
{
    struct Case {
        const char* Name;
        QColor Fore;
        QRgb Expected;
    };
    // clang-format off
    const Case cases[] = {
        {"green", QColor(0, 128, 0), qRgb(255, 127, 255)},
        {"red", QColor(255, 0, 0), qRgb(0, 255, 255)},
        {"blue", QColor(0, 0, 255), qRgb(255, 255, 0)},
        {"yellow", QColor(255, 255, 0), qRgb(0, 0, 255)},
        {"black", QColor(0, 0, 0), qRgb(255, 255, 255)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto gauge = MakeGauge(100, c.Fore);
        const QImage image = Picture(*gauge);
        ExpectBlackFrame(image);
        EXPECT_GT(CountInColumns(image, 1, InnerWidth, Rgb(c.Fore), c.Expected & 0x00FFFFFFu), 0);
    }
}

TEST_F(GaugePixelTest, TextCoversTheSamePixelsWhateverTheColours)
{
    auto plain = MakeGauge(57);
    auto coloured = MakeGauge(57, Qt::red);
    coloured->SetBackColor(Qt::yellow);
    const int filled = GaugeFilledWidth(InnerWidth, 57);
    const auto plainText = TextPixels(Picture(*plain), filled, Rgb(QColor(0, 128, 0)), White);
    const auto colouredText = TextPixels(Picture(*coloured), filled, Rgb(QColor(Qt::red)), Rgb(QColor(Qt::yellow)));
    EXPECT_FALSE(plainText.empty());
    EXPECT_EQ(plainText, colouredText);
}

TEST_F(GaugePixelTest, TextCoversExactlyTheAliasedGlyphPixels)
{
    // Antialiased edges would widen the inverted area by a fringe of faint pixels; the
    // inverted pixels must be exactly those an aliased rendering of the text sets.
    auto gauge = MakeGauge(57);
    const auto expected = TextPixels(AliasedText(gauge->font(), 1.0, QStringLiteral("57%")), 0, 0, White);
    const auto actual = TextPixels(Picture(*gauge), GaugeFilledWidth(InnerWidth, 57), Rgb(QColor(0, 128, 0)), White);
    EXPECT_GT(expected.size(), 20u);
    EXPECT_EQ(actual, expected);
}

TEST_F(GaugePixelTest, TextIsClippedToTheInside)
{
    // A text far taller and wider than the gauge must still leave the frame alone.
    TGauge gauge;
    OverflowTheText(gauge);
    const QImage image = gauge.Compose();
    ASSERT_EQ(image.size(), QSize(24, 9));
    ExpectBlackFrame(image);
    EXPECT_GT(CountInColumns(image, 1, 22, Black, White), 0);
}

TEST(GaugePictureTest, TinyGaugesDoNotBreak)
{
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 2), QSize(3, 3)}) {
        TGauge gauge;
        gauge.resize(size);
        gauge.SetProgress(50);
        const QImage image = gauge.Compose();
        EXPECT_EQ(image.size(), size);
        if (size.width() <= 2) {
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    EXPECT_EQ(Rgb(image, x, y), Black);
        }
    }
}

// ---------------------------------------------------------------------------------
// On a screen with several device pixels per pixel the gauge is composed at the device
// resolution: the bar to the device pixel, the text rasterised at the device's size.

TEST(GaugeScaledTest, SizeFrameAndBarFollowTheRatio)
{
    struct Case {
        qreal Ratio;
        int Frame; // device pixels
    };
    const Case cases[] = {{1.0, 1}, {1.25, 1}, {1.5, 2}, {2.0, 2}, {3.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ratio);
        auto gauge = MakeGauge(57);
        const QImage image = gauge->Compose(c.Ratio);
        // A gauge alone is at (0, 0): its size rounded to whole device pixels.
        const QSize size(qRound(GaugeWidth * c.Ratio), qRound(GaugeHeight * c.Ratio));
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.devicePixelRatio(), c.Ratio);
        const QRect inner = QRect(QPoint(0, 0), size).adjusted(c.Frame, c.Frame, -c.Frame, -c.Frame);
        const QRgb fore = Rgb(QColor(0, 128, 0));
        const int lastFilled = inner.left() + GaugeFilledWidth(inner.width(), 57) - 1;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb rgb = Rgb(image, x, y);
                if (!inner.contains(x, y))
                    ASSERT_EQ(rgb, Black) << "frame pixel (" << x << "," << y << ")";
                else if (x <= lastFilled)
                    ASSERT_TRUE(rgb == fore || rgb == Complement(fore)) << "bar pixel (" << x << "," << y << ")";
                else
                    ASSERT_TRUE(rgb == White || rgb == Black) << "background pixel (" << x << "," << y << ")";
            }
        }
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            EXPECT_EQ(Rgb(image, lastFilled, y), fore) << y;
            EXPECT_EQ(Rgb(image, lastFilled + 1, y), White) << y;
        }
    }
}

TEST(GaugeScaledTest, SizeFollowsThePlaceAtAFractionalRatio)
{
    // Each edge of the gauge's place in its window is rounded to a device pixel.
    struct Case {
        int Left, Top;
        QSize Expected;
    };
    // clang-format off
    const Case cases[] = {
        {78, 306, QSize(513, 21)}, // 97.5..611.25 -> 98..611; 382.5..403.75 -> 383..404
        {80, 306, QSize(514, 21)}, // 100..613.75 -> 100..614
        {0, 0, QSize(514, 21)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Left << "," << c.Top);
        QWidget window;
        window.resize(600, 400);
        auto* gauge = new TGauge(&window);
        gauge->setGeometry(c.Left, c.Top, GaugeWidth, GaugeHeight);
        const QImage image = gauge->Compose(1.25);
        EXPECT_EQ(image.size(), c.Expected);
        // All four sides of the frame are in the picture.
        EXPECT_EQ(Rgb(image, image.width() - 1, image.height() / 2), Black);
        EXPECT_EQ(Rgb(image, image.width() / 2, image.height() - 1), Black);
    }
}

// Positions inside `inner` where a picture shows the complement of what it would show
// without the text, for a bar filled up to column lastFilled.
std::set<std::pair<int, int>> InvertedPixels(const QImage& image, const QRect& inner, int lastFilled, QRgb fore,
                                             QRgb back)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (Rgb(image, x, y) == Complement(x <= lastFilled ? fore : back))
                pixels.insert({x, y});
    return pixels;
}

TEST(GaugeScaledTest, TextIsTheAliasedGlyphsAtTheDeviceSize)
{
    // The gauge's 11-pixel text on a picture of two device pixels per pixel: the inverted
    // pixels are those of the glyphs rasterised at 22 pixels.
    constexpr qreal Ratio = 2.0;
    auto gauge = MakeGauge(57);
    const QImage picture = gauge->Compose(Ratio);
    const QImage aliased = AliasedText(gauge->font(), Ratio, QStringLiteral("57%"));
    ASSERT_EQ(aliased.size(), picture.size());
    const QRect inner = picture.rect().adjusted(2, 2, -2, -2); // a frame of two device pixels
    const int lastFilled = inner.left() + GaugeFilledWidth(inner.width(), 57) - 1;
    const auto expected = InvertedPixels(aliased, inner, -1, 0, White);
    const auto actual = InvertedPixels(picture, inner, lastFilled, Rgb(QColor(0, 128, 0)), White);
    EXPECT_GT(expected.size(), 80u);
    EXPECT_EQ(actual, expected);
}

TEST(GaugeScaledTest, TextIsNotAnEnlargedSmallerPicture)
{
    // A picture doubled pixel for pixel is made of 2 x 2 blocks of one colour each; the
    // text drawn at the device size has edges that fall inside such blocks.
    auto gauge = MakeGauge(57);
    const QImage sharp = gauge->Compose(2.0);
    const QImage doubled = gauge->Compose(1.0).scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const auto splitBlocks = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y + 1 < image.height(); y += 2)
            for (int x = 0; x + 1 < image.width(); x += 2) {
                const QRgb corner = Rgb(image, x, y);
                if (Rgb(image, x + 1, y) != corner || Rgb(image, x, y + 1) != corner
                    || Rgb(image, x + 1, y + 1) != corner)
                    ++count;
            }
        return count;
    };
    ASSERT_EQ(splitBlocks(doubled), 0) << "the yardstick itself";
    EXPECT_GT(splitBlocks(sharp), 10);
}

// Run once at the default scale with the other tests, and again with QT_SCALE_FACTOR set
// (see CMakeLists.txt): what reaches the screen is the picture composed at its scale,
// whatever the progress and colours, and with a text that overflows a tiny gauge.
TEST(GaugeScreenScaleTest, GrabIsComposedAtTheScreenScale)
{
    const qreal factor =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    std::vector<std::pair<std::string, std::unique_ptr<TGauge>>> gauges;
    for (const int progress : {0, 1, 57, 99, 100}) {
        auto gauge = MakeGauge(progress, Qt::blue);
        gauge->SetBackColor(QColor(200, 210, 220));
        gauges.emplace_back(std::to_string(progress) + "%", std::move(gauge));
    }
    auto overflowing = std::make_unique<TGauge>();
    OverflowTheText(*overflowing);
    gauges.emplace_back("overflowing text", std::move(overflowing));
    for (const auto& [name, gauge] : gauges) {
        SCOPED_TRACE(name);
        gauge->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gauge.get()));
        ASSERT_EQ(gauge->devicePixelRatioF(), factor);
        const QImage composed = gauge->Compose(factor);
        ASSERT_EQ(Grabbed(*gauge).size(), composed.size());
        EXPECT_EQ(Grabbed(*gauge), composed);
        gauge->hide();
    }
}

} // namespace
