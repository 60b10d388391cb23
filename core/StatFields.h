#pragma once
// The ten statistic fields, a pure and a boosted one per statistic, and the rules that
// tie each boosted value to its pure twin: an emptied field becomes "0", a pure change is
// copied into the boosted field, a boosted value above its pure value turns green, and
// the first activation copies every pure text into the (empty) boosted fields.
// Every rule reads the texts afresh at each step: a nested rule may have changed them.
// It does not know about the window, and it binds no field itself: a window binds each
// field's OnChange to the rule of its statistic, once (BindStatRules does it for a
// window-less user).

#include "EntryField.h"

#include <array>
#include <cstddef>
#include <cstdint>

enum class TStat : uint8_t { Force, End, Dext, Sag, Int };

inline constexpr size_t StatCount = 5;
inline constexpr std::array<TStat, StatCount> AllStats = {TStat::Force, TStat::End, TStat::Dext, TStat::Sag,
                                                          TStat::Int};

class TStatFields {
public:
    // Pure texts "0", boosted texts empty, no rule bound. Errors that escape a rule go
    // to `errorReport`, which must outlive this object.
    explicit TStatFields(TErrorReport& errorReport);
    TStatFields(const TStatFields&) = delete;
    TStatFields& operator=(const TStatFields&) = delete;

    TEntryField& Pure(TStat stat) { return FPure[static_cast<size_t>(stat)]; }
    TEntryField& Boosted(TStat stat) { return FBoosted[static_cast<size_t>(stat)]; }

    void PureChanged(TStat stat);
    void BoostedChanged(TStat stat);
    void CopyPureToBoosted();

private:
    std::array<TEntryField, StatCount> FPure;
    std::array<TEntryField, StatCount> FBoosted;
};

// Binds each pure field to PureChanged and each boosted field to BoostedChanged of its
// statistic: the binding for users without a window of their own (the tests, the
// fuzzer, the page's model). The desktop window binds through its named handlers.
void BindStatRules(TStatFields& fields);
