#include "SharedAddress.h"

#include "FormModelDriver.h"
#include "PageData.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What the user typed, field by role, in the order typed.
using TTyping = std::vector<std::pair<TRole, std::string>>;

class SharedAddressTest : public TFormModelDriver {
protected:
    // A second window model, activated, in which addresses are opened.
    static void Activated(TFormModel& model)
    {
        model.Activate();
        model.TakeChanged();
    }
};

TEST_F(SharedAddressTest, FieldsAreTheSixteenTypedOnesInTypingOrder)
{
    std::vector<std::string> names;
    for (const TControlRow* row : SharedFields())
        names.emplace_back(row->Name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9",
                                        "Edit10", "Edit11", "Edit12", "Edit14", "Edit13", "Edit15", "Edit30"}));
}

// The fragment written for what the user typed after the first activation.
TEST_F(SharedAddressTest, WritesEachValueInDecimal)
{
    const struct {
        TTyping Typed;
        std::string Fragment;
    } cases[] = {
        {{}, ""}, // as the window starts: no fragment
        {{{SpellRole(TElement::Necro), "0"}}, ""},
        {{{BoostedRole(TStat::Sag), "420"},
          {BoostedRole(TStat::Int), "180"},
          {SpellRole(TElement::Terre), "12"},
          {SpellRole(TElement::Air), "25"},
          {SpellRole(TElement::Eau), "8"},
          {SpellRole(TElement::Necro), "3"}},
         "v1=0,0,0,0,0,0,0,0,420,180,12,0,25,8,0,3"},
        {{{PureRole(TStat::Force), "$10"}, {BoostedRole(TStat::End), "  -7"}, {SpellRole(TElement::Feu), "+5"}},
         "v1=16,0,0,0,0,16,-7,0,0,0,0,5,0,0,0,0"},
        {{{PureRole(TStat::Dext), "2147483647"}, {BoostedRole(TStat::Dext), "-2147483648"}},
         "v1=0,0,2147483647,0,0,0,0,-2147483648,0,0,0,0,0,0,0,0"},
        // A field with no integer: no fragment, whatever the others hold.
        {{{BoostedRole(TStat::Sag), "420"}, {SpellRole(TElement::Lumiere), "abc"}}, ""},
        {{{BoostedRole(TStat::Sag), "420"}, {SpellRole(TElement::Lumiere), ""}}, ""},
        {{{BoostedRole(TStat::Sag), "420"}, {SpellRole(TElement::Lumiere), "-"}}, ""},
    };
    for (const auto& c : cases) {
        TFormModel model;
        Activated(model);
        for (const auto& [role, text] : c.Typed)
            model.UserChanged(FindControl(MainControls(), role)->Name, text);
        EXPECT_EQ(SharedAddress(model), c.Fragment) << c.Fragment;
    }
}

// Each address written, opened in another window, gives the same texts, colours, gauges
// and error boxes as typing the same and pressing "Calculer".
TEST_F(SharedAddressTest, OpenedAddressGivesWhatTypingGave)
{
    const TTyping cases[] = {
        {{BoostedRole(TStat::Sag), "420"},
         {BoostedRole(TStat::Int), "180"},
         {SpellRole(TElement::Terre), "12"},
         {SpellRole(TElement::Air), "25"},
         {SpellRole(TElement::Eau), "8"},
         {SpellRole(TElement::Necro), "3"}},
        // A boosted value above its pure twin (green) and one below it; the pure edit
        // typed after its boosted twin's copies itself over it.
        {{PureRole(TStat::Force), "10"},
         {BoostedRole(TStat::Force), "15"},
         {PureRole(TStat::Sag), "300"},
         {BoostedRole(TStat::Sag), "120"},
         {BoostedRole(TStat::Int), "90"},
         {PureRole(TStat::Int), "40"},
         {SpellRole(TElement::Feu), "7"}},
        // Negative values (a hexadecimal text is written as its decimal value:
        // WritesEachValueInDecimal).
        {{PureRole(TStat::End), "-50"}, {BoostedRole(TStat::Int), "255"}, {SpellRole(TElement::Lumiere), "-32"}},
        // Every statistic at zero: "Calculer" raises its error box.
        {{SpellRole(TElement::Terre), "12"}},
    };
    for (const TTyping& typed : cases) {
        TFormModel typing;
        Activated(typing);
        for (const auto& [role, text] : typed)
            typing.UserChanged(FindControl(MainControls(), role)->Name, text);
        typing.Calculer();
        const std::string fragment = SharedAddress(typing);
        ASSERT_NE(fragment, "");

        TFormModel opening;
        Activated(opening);
        EXPECT_TRUE(OpenSharedAddress(opening, fragment)) << fragment;
        EXPECT_EQ(opening.TakeMessages(), typing.TakeMessages()) << fragment;
        EXPECT_EQ(StateJson(opening), StateJson(typing)) << fragment;
        EXPECT_EQ(SharedAddress(opening), fragment);
    }
}

// A fragment that SharedAddress could not have written is refused whole: nothing typed,
// no "Calculer", no box.
TEST_F(SharedAddressTest, RefusesEveryOtherFragment)
{
    const std::string valid = "v1=0,0,0,0,0,0,0,0,420,180,12,0,25,8,0,3";
    ASSERT_TRUE(ReadSharedAddress(valid));
    const std::string refused[] = {
        "",
        "v1=",
        "v1",
        "v2=0,0,0,0,0,0,0,0,420,180,12,0,25,8,0,3",
        "V1=0,0,0,0,0,0,0,0,420,180,12,0,25,8,0,3",
        "#" + valid,
        valid + ",",
        valid + ",1",                                // seventeen values
        "v1=0,0,0,0,0,0,0,0,420,180,12,0,25,8,0",    // fifteen
        "v1=0,0,0,0,0,0,0,0,420,180,12,0,25,8,,3",   // an empty value
        "v1=0,0,0,0,0,0,0,0,+420,180,12,0,25,8,0,3", // not as written: sign, zeros, spaces, hexadecimal
        "v1=0,0,0,0,0,0,0,0,0420,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,-0,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0, 420,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,420,180,12,0,25,8,0,3 ",
        "v1=0,0,0,0,0,0,0,0,$1A4,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,2147483648,180,12,0,25,8,0,3", // beyond 32 bits
        "v1=0,0,0,0,0,0,0,0,-2147483649,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,4.5,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,1e3,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,%3Cb%3Ex%3C/b%3E,180,12,0,25,8,0,3", // markup, as the address carries it
        "v1=0,0,0,0,0,0,0,0,<img src=x onerror=alert(1)>,180,12,0,25,8,0,3",
        std::string("v1=0,0,0,0,0,0,0,0,4") + '\0' + "20,180,12,0,25,8,0,3",
        "v1=0,0,0,0,0,0,0,0,\xef\xbc\x94"
        "20,180,12,0,25,8,0,3", // a full-width digit
        "v1=" + std::string(1'000'000, '9'),
        "v1=" + std::string(SharedAddressMaxLength, '0'),
    };
    for (const std::string& fragment : refused) {
        EXPECT_FALSE(ReadSharedAddress(fragment)) << fragment.substr(0, 80);
        EXPECT_FALSE(OpenSharedAddress(FModel, fragment)) << fragment.substr(0, 80);
        EXPECT_EQ(FModel.TakeChanged(), std::vector<std::string>{}) << fragment.substr(0, 80);
        EXPECT_EQ(FModel.TakeMessages(), std::vector<std::string>{}) << fragment.substr(0, 80);
        EXPECT_EQ(SharedAddress(FModel), "");
    }
}

// The longest fragment written is well below the length read.
TEST_F(SharedAddressTest, LongestFragmentIsRead)
{
    std::string fragment = "v1=-2147483648";
    for (size_t k = 1; k < SharedFieldCount; ++k)
        fragment += ",-2147483648";
    EXPECT_EQ(fragment.size(), 194u);
    const auto texts = ReadSharedAddress(fragment);
    ASSERT_TRUE(texts);
    EXPECT_EQ((*texts)[15], "-2147483648");
}

} // namespace
