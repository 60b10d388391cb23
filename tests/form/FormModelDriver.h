#pragma once
// The fixture of the tests that drive the page's window model (FormModelTest,
// PageDataTest): a model already activated, with what activation reported taken, and
// the user's typing by role.

#include "FormModel.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <string>

class TFormModelDriver : public ::testing::Test {
protected:
    TFormModelDriver()
    {
        FModel.Activate();
        FModel.TakeChanged();
    }

    // The name of the main window's control with `role` ("Edit9"...).
    static std::string Field(TRole role) { return FindControl(MainControls(), role)->Name; }

    void Type(TRole role, const std::string& text) { FModel.UserChanged(Field(role), text); }

    // The worked example's boosted Sag and Int and its six spell powers, typed in.
    void TypeWorkedExample()
    {
        const TWorkedExample& e = WorkedExample;
        Type(BoostedRole(TStat::Sag), std::to_string(e.BoostedSag));
        Type(BoostedRole(TStat::Int), std::to_string(e.BoostedInt));
        for (const TElement element : AllElements)
            Type(SpellRole(element), std::to_string(e.SpellPower[Index(element)]));
    }

    TFormModel FModel;
};
