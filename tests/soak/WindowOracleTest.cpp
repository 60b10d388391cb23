// The oracle's model of a line edit under one key, row by row.
#include "WindowOracle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls PredictTyped on plain strings, with no widget or window, so the rows are independent of
// each other. The soak run builds its expected window state on this function, and an error in it
// would show up there as a fault of the window.
TEST(WindowOracleTest, PredictTypedEditsAsALineEditDoes)
{
    struct Case {
        const char* Name;
        std::string Before;
        // With Selected at 0, Start is the caret. Otherwise it is the first selected character: in
        // "1234", 1 and 2 select "23", and typing x gives "1x4".
        int Start, Selected;
        // The key's text stays empty for Backspace and Delete, which do not read it.
        TKeyPress Key;
        std::string Typed;
    };
    // clang-format off
    const Case cases[] = {
        {"character at the caret", "12", 1, 0, {TKey::Character, "5"}, "152"},
        {"character at the end", "12", 2, 0, {TKey::Character, "5"}, "125"},
        {"character into an empty field", "", 0, 0, {TKey::Character, "-"}, "-"},
        {"character over a selection", "1234", 1, 2, {TKey::Character, "x"}, "1x4"},
        {"character over everything", "1234", 0, 4, {TKey::Character, "7"}, "7"},
        {"backspace: the character before the caret", "123", 2, 0, {TKey::Backspace, ""}, "13"},
        {"backspace at the start: nothing", "123", 0, 0, {TKey::Backspace, ""}, "123"},
        {"backspace: the selection only", "1234", 1, 2, {TKey::Backspace, ""}, "14"},
        {"delete: the character after the caret", "123", 1, 0, {TKey::Delete, ""}, "13"},
        {"delete at the end: nothing", "123", 3, 0, {TKey::Delete, ""}, "123"},
        {"delete: the selection only", "1234", 2, 2, {TKey::Delete, ""}, "12"},
        {"delete everything", "1234", 0, 4, {TKey::Delete, ""}, ""},
        {"paste at the caret", "12", 1, 0, {TKey::Paste, "$FF"}, "1$FF2"},
        {"paste over a selection", "1234", 2, 2, {TKey::Paste, "-0"}, "12-0"},
        {"paste over everything", " 5", 0, 2, {TKey::Paste, "0x1f"}, "0x1f"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PredictTyped(c.Before, c.Start, c.Selected, c.Key), c.Typed);
    }
}

} // namespace
