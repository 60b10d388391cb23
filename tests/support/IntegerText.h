#pragma once
// Whether a field text holds an integer, as the window reads it: for the oracles that
// predict which rule complains.

#include "Errors.h"
#include "FieldText.h"

#include <string>

inline bool IsIntegerText(const std::string& text)
{
    try {
        FieldTextToInt(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}
