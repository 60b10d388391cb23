#pragma once
// What "Calculer" does to a window, whatever draws it: reads boosted Sag and Int, writes
// the rank, reads the six spell powers in reading order, sets the six gauges and writes
// the six shown powers, in that order. The first error (a text that is no integer, a
// percentage that cannot be formed) is raised where it is met, and what was written
// before it stays.

#include "Controls.h"

#include <cstdint>
#include <string>

// The fields and gauges of a main window, by role.
class TCalculerFields {
public:
    virtual ~TCalculerFields() = default;
    virtual std::string FieldText(TRole field) const = 0;
    // A handler's write: the field's change notification runs if the text differs.
    virtual void SetFieldText(TRole field, const std::string& text) = 0;
    // The gauge clamps the value to its range 0..100.
    virtual void SetProgress(TElement gauge, int32_t progress) = 0;
};

// Raises EConvertError, EInvalidOp or EZeroDivide.
void Calculer(TCalculerFields& fields);
