#include "Calculer.h"

#include "FieldText.h"

void Calculer(TCalculerFields& fields)
{
    // Each step may raise; what was written before it stays. The rank is shown before
    // any spell-power field is read.
    TPowerInput input;
    input.BoostedSag = FieldTextToInt(fields.FieldText(BoostedRole(TStat::Sag)));
    input.BoostedInt = FieldTextToInt(fields.FieldText(BoostedRole(TStat::Int)));
    fields.SetFieldText(RankRole(), IntToFieldText(ComputeRank(input.BoostedSag, input.BoostedInt)));

    for (const TElement element : ReadingOrder)
        input.SpellPower[Index(element)] = FieldTextToInt(fields.FieldText(SpellRole(element)));
    const TPowerResult result = ComputePower(input);

    // Every gauge is set before any power field is written, so that an error leaves the
    // power fields as they were.
    for (const TElement element : AllElements) {
        if (result.Failure != TFailure::None && result.FailedAt == element)
            RaiseFailure(result);
        fields.SetProgress(element, result.GaugePosition[Index(element)]);
    }
    for (const TElement element : AllElements)
        fields.SetFieldText(PowerRole(element), IntToFieldText(result.ShownPower[Index(element)]));
}
