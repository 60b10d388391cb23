// A full "Calculer" on the offscreen window: reading the fields, the calculation,
// setting the six gauges and writing the power fields, then painting what changed.
// Run: QT_QPA_PLATFORM=offscreen build/bench/ui_bench
#include "Application.h"
#include "Edit.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QTest>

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
            form1.SpellField(element)->SetFieldText(spells[round][Index(element)]);
        round ^= 1;
        form1.Button2Click();
        form1.repaint(); // paint now, as the event loop would next
    }
}
BENCHMARK(BM_Calculer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
