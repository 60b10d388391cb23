#include "StatFields.h"

#include "FieldText.h"

TStatFields::TStatFields(TErrorReport& errorReport)
{
    for (const TStat stat : AllStats) {
        TEntryField& pure = Pure(stat);
        TEntryField& boosted = Boosted(stat);
        pure.SetText("0"); // no rule bound yet, so nothing runs
        pure.SetErrorReport(&errorReport);
        boosted.SetErrorReport(&errorReport);
    }
}

void BindStatRules(TStatFields& fields)
{
    for (const TStat stat : AllStats) {
        fields.Pure(stat).SetOnChange([&fields, stat] { fields.PureChanged(stat); });
        fields.Boosted(stat).SetOnChange([&fields, stat] { fields.BoostedChanged(stat); });
    }
}

void TStatFields::PureChanged(TStat stat)
{
    TEntryField& pure = Pure(stat);
    TEntryField& boosted = Boosted(stat);
    if (pure.Text().empty())
        pure.SetText("0"); // runs this rule again, nested, on "0"
    boosted.SetText(pure.Text());
    FieldTextToInt(boosted.Text()); // read only to raise: a text that is no integer is reported here
    boosted.SetFontColor(clWindowText);
}

void TStatFields::BoostedChanged(TStat stat)
{
    TEntryField& pure = Pure(stat);
    TEntryField& boosted = Boosted(stat);
    if (boosted.Text().empty())
        boosted.SetText("0"); // runs this rule again, nested, on "0"
    const int32_t boostedValue = FieldTextToInt(boosted.Text());
    const int32_t pureValue = FieldTextToInt(pure.Text());
    boosted.SetFontColor(boostedValue > pureValue ? clGreen : clWindowText);
}

void TStatFields::CopyPureToBoosted()
{
    for (const TStat stat : AllStats)
        Boosted(stat).SetText(Pure(stat).Text());
}
