// A full "Calculer" on the offscreen window: reading the fields, the calculation,
// setting the six gauges and writing the power fields, then painting what changed.
// Run: QT_QPA_PLATFORM=offscreen build/bench/ui_bench
#include "Application.h"
#include "Edit.h"
#include "OffscreenPlatform.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_Calculer(benchmark::State& state)
{
    TForm1 form1;
    TForm2 form2;
    form1.show();
    (void)QTest::qWaitForWindowExposed(&form1);
    form1.Edit9->SetFieldText("1818");
    form1.Edit10->SetFieldText("1093");
    // Alternate two spell sets so that every press moves the gauges and repaints them.
    const char* spells[2][6] = {{"12", "0", "25", "8", "0", "3"}, {"0", "40", "0", "0", "90", "0"}};
    int round = 0;
    for (auto _ : state) {
        for (const TElement element : AllElements)
            static_cast<TEdit*>(form1.Control(SpellRole(element)))->SetFieldText(spells[round][Index(element)]);
        round ^= 1;
        form1.Button2Click();
        form1.repaint(); // paint now, as the event loop would next
    }
}
BENCHMARK(BM_Calculer)->Unit(benchmark::kMicrosecond);

// A million-character paste into a boosted field: the time from the key press until the
// error box that quotes it is on screen (the box is then closed, as a user would).
void BM_MillionCharacterPasteToErrorBox(benchmark::State& state)
{
    TForm1 form1;
    TForm2 form2;
    form1.show();
    (void)QTest::qWaitForWindowExposed(&form1);
    const QString huge(1'000'000, QLatin1Char('7'));
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (shownAfter < 0)
            shownAfter = clock.nsecsElapsed();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    int round = 0;
    for (auto _ : state) {
        QApplication::clipboard()->setText(round++ % 2 ? huge : huge + QLatin1Char('8'));
        form1.Edit10->setFocus();
        form1.Edit10->selectAll();
        shownAfter = -1;
        clock.start();
        QTest::keyClick(form1.Edit10, Qt::Key_V, Qt::ControlModifier);
        state.SetIterationTime(static_cast<double>(shownAfter) / 1e9);
    }
}
BENCHMARK(BM_MillionCharacterPasteToErrorBox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatformByDefault();
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
