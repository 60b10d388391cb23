// How long one "Calculer" takes on the window's model with the worked example in its
// fields (boosted Sag 420 and Int 180, spell powers 12, 0, 25, 8, 0 and 3): a plain
// steady_clock loop, for a build that has no benchmark library (the Windows build, run
// under wine). Each of REPEATS rounds times a batch of calls and prints nothing; the
// median nanoseconds per call follow, with the fastest and slowest rounds.
//   CalculerBench [REPEATS] [CALLS_PER_REPEAT]
#include "Controls.h"
#include "FormModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 21;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 2000;
    TFormModel model;
    model.Activate();
    model.UserChanged(FindControl(MainControls(), BoostedRole(TStat::Sag))->Name, "420");
    model.UserChanged(FindControl(MainControls(), BoostedRole(TStat::Int))->Name, "180");
    const char* spells[] = {"12", "0", "25", "8", "0", "3"};
    for (size_t element = 0; element < ElementCount; ++element)
        model.UserChanged(FindControl(MainControls(), SpellRole(static_cast<TElement>(element)))->Name,
                          spells[element]);
    model.Calculer();
    const std::string rank = model.Text(FindControl(MainControls(), RankRole())->Name);
    if (rank != "3" || !model.TakeMessages().empty()) {
        std::fprintf(stderr, "the worked example gave rank %s, or an error box\n", rank.c_str());
        return 1;
    }

    std::vector<double> perCall;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < calls; ++call)
            model.Calculer();
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        perCall.push_back(spent.count() / calls);
    }
    std::sort(perCall.begin(), perCall.end());
    std::printf(
        "Calculer (worked example): median %.0f ns/op over %d rounds of %d calls (fastest %.0f, slowest %.0f)\n",
        perCall[perCall.size() / 2], repeats, calls, perCall.front(), perCall.back());
    return 0;
}
