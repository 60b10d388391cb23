// The behaviours every view shares (tests/support/view_scenarios.json), walked through
// the main and about windows with the messages a user's keys, pastes and clicks give:
// one test per row, named after it. A row's error boxes are the system's, read as they
// open and closed with OK.
#include "ViewFixture.h"
#include "WorkedExample.h"

#include "Controls.h"
#include "ErrorText.h"
#include "Gauges.h"
#include "JsonValue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TScenario {
    std::string Name;
    std::vector<TJsonValue> Steps;
};

// GoogleTest finds this by its name and uses it to print the parameter; without it, a failure
// would show the struct's raw bytes.
void PrintTo(const TScenario& scenario, std::ostream* out)
{
    *out << scenario.Name;
}

// The rows, read when the tests are listed: a file that cannot be read lists one row
// that fails with the reason.
std::vector<TScenario> ReadScenarios()
{
    // Builds a row with the single step {"unreadable": why}. Walk turns that step into a fatal
    // failure, so the reason appears as a test result rather than as an exception thrown before
    // any test runs.
    const auto unreadable = [](const std::string& why) {
        TJsonValue step;
        step.Kind = TJsonValue::TKind::Object;
        TJsonValue reason;
        reason.Kind = TJsonValue::TKind::String;
        reason.String = why;
        step.Fields.emplace_back("unreadable", reason);
        return std::vector<TScenario>{{"Unreadable", {step}}};
    };
    std::FILE* file = std::fopen(PUISSANCE_VIEW_SCENARIOS, "rb");
    if (!file)
        return unreadable("cannot open " PUISSANCE_VIEW_SCENARIOS);
    std::string text;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, read);
    std::fclose(file);
    try {
        const TJsonValue rows = ReadJson(text);
        std::vector<TScenario> scenarios;
        for (const TJsonValue& row : rows["rows"].Items)
            scenarios.push_back({row["name"].String, row["steps"].Items});
        return scenarios;
    } catch (const std::exception& error) {
        return unreadable(error.what());
    }
}

constexpr COLORREF Green = RGB(0, 128, 0);
// In the order of TStat, because Control casts the index found here to the enumerator.
constexpr std::array<const char*, StatCount> StatNames = {"Force", "End", "Dext", "Sag", "Int"};
// In the order of TElement, for the same cast.
constexpr std::array<const char*, ElementCount> ElementNames = {"Terre", "Feu", "Air", "Eau", "Lumiere", "Necro"};

// Under wine a field takes a long paste slowly: the longest a row pastes is cut to five
// times the longest text a box shows whole.
constexpr int WineLongestPaste = 20'000;

bool UnderWine()
{
    // Wine's own ntdll exports this function and Windows' does not.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string Repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

class Scenario : public ViewTest, public ::testing::WithParamInterface<TScenario> {
protected:
    // The control a row names: "Pure Sag", "Boosted Sag", "Spell Feu", "Power Feu",
    // "Gauge Feu", "Rank", a main window's button by its caption, "About memo",
    // "About Ok".
    HWND Control(const std::string& name) const
    {
        if (name == "About memo")
            return FForm2->Memo1;
        if (name == "About Ok")
            return FForm2->Button1;
        if (name == "Rank")
            return FForm1->Control(RankRole());
        // "Pure Sag" splits into "Pure" and "Sag". A name without a space, such as "Calculer",
        // leaves the second part empty, so it matches no statistic or element and reaches the
        // button captions below.
        const std::string kind = name.substr(0, name.find(' '));
        const std::string what = name.find(' ') == std::string::npos ? "" : name.substr(name.find(' ') + 1);
        for (size_t i = 0; i < StatNames.size(); ++i) {
            if (what != StatNames[i])
                continue;
            if (kind == "Pure")
                return FForm1->Control(PureRole(static_cast<TStat>(i)));
            if (kind == "Boosted")
                return FForm1->Control(BoostedRole(static_cast<TStat>(i)));
        }
        for (size_t i = 0; i < ElementNames.size(); ++i) {
            if (what != ElementNames[i])
                continue;
            const auto element = static_cast<TElement>(i);
            if (kind == "Spell")
                return FForm1->Control(SpellRole(element));
            if (kind == "Power")
                return FForm1->Control(PowerRole(element));
            if (kind == "Gauge")
                return FForm1->Control(GaugeRole(element));
        }
        for (const TControlRow& row : MainControls()) {
            if (row.Kind == TControlKind::Button && name == row.Text)
                return FForm1->Control(row.Name);
        }
        // This failure is not fatal, so the caller goes on with a null window; Walk checks for it
        // before pressing a button.
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }

    // Applied both to the repeat count of a paste and to the expected length of a text, so that
    // they stay in step: under wine 30000 becomes 20000 in both, while 100 stays 100. The two
    // agree only when the repeated text is one character long.
    static int Length(int length) { return UnderWine() ? std::min(length, WineLongestPaste) : length; }

    // An expectation takes one of three forms: "notInteger" gives the rejected text, "shown" the
    // exact text of the box, and anything else is read as "notIntegerElided", the one character
    // that a long rejected text repeats.
    static bool BoxMatches(const TJsonValue& expected, const std::string& shown)
    {
        if (expected.Has("notInteger"))
            return shown == ErrorBoxShownText(ExpectedNotIntegerMessage(expected["notInteger"].String));
        if (expected.Has("shown"))
            return shown == expected["shown"].String;
        const std::string& character = expected["notIntegerElided"].String;
        std::string text = shown;
        const std::string breakOpportunity = "\xE2\x80\x8B"; // U+200B
        // These invisible characters would otherwise break up the runs that are compared below.
        for (size_t at; (at = text.find(breakOpportunity)) != std::string::npos;)
            text.erase(at, breakOpportunity.size());
        // The substr drops the opening quote and the character itself, so the character must be a
        // single byte. What remains is the closing quote and the rest of the message.
        const std::string end = character + NotIntegerBoxText(character).substr(2);
        // For "9" the text must begin with '999, hold the elision mark and end with 9 and the
        // message's ending. The size is tested before the subtraction, which would wrap round on a
        // shorter text. The last bound, 12300 bytes, makes sure that the text really was cut.
        return text.rfind("'" + Repeated(character, 3), 0) == 0 && text.find(" [\xE2\x80\xA6] ") != std::string::npos
               && text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0
               && text.size() < 4100 * 3;
    }

    static std::string Describe(const std::vector<std::string>& texts)
    {
        std::string all;
        // Keeps the report readable after a long paste: a text of 5000 bytes is shown as its first
        // 100, three dots and its last 100.
        for (const std::string& text : texts)
            all +=
                "[" + (text.size() > 200 ? text.substr(0, 100) + "..." + text.substr(text.size() - 100) : text) + "]";
        return all;
    }

    // Checks only what the row states. The first four groups are looped over without asking Has,
    // so a key the row leaves out has to read as a value without fields.
    void Expect(const TJsonValue& expected)
    {
        // Lets messages still in the queue take effect before anything is read.
        Pump();
        for (const auto& [role, text] : expected["texts"].Fields)
            EXPECT_EQ(TextOf(Control(role)), text.String) << "the text of " << role;
        for (const auto& [role, length] : expected["lengths"].Fields) {
            EXPECT_EQ(GetWindowTextLengthW(Control(role)), Length(static_cast<int>(length.Number)))
                << "the length of " << role;
        }
        for (const auto& [role, colour] : expected["colours"].Fields) {
            EXPECT_EQ(FieldTextColor(Control(role)), colour.String == "green" ? Green : GetSysColor(COLOR_WINDOWTEXT))
                << "the colour of " << role;
        }
        for (const auto& [role, position] : expected["gauges"].Fields)
            EXPECT_EQ(GaugePercent(Control(role)), static_cast<int>(position.Number)) << "the gauge " << role;
        if (expected.Has("boxes")) {
            const std::vector<TJsonValue>& wanted = expected["boxes"].Items;
            const std::vector<std::string> seen = FBoxes.Texts();
            // The sizes are compared first, which also keeps wanted[i] within its range in the
            // loop.
            bool same = seen.size() == wanted.size();
            for (size_t i = 0; same && i < seen.size(); ++i)
                same = BoxMatches(wanted[i], seen[i]);
            EXPECT_TRUE(same) << "the boxes: " << Describe(seen) << ", " << wanted.size() << " expected";
            for (const TSeenBox& box : FBoxes.Boxes()) {
                EXPECT_EQ(box.Caption, Utf8(Application->Title()));
                EXPECT_EQ(box.Owner, FForm1->Handle);
            }
            // Each "boxes" expectation thus covers only the boxes opened since the one before it;
            // Row fails on any left at the end.
            FBoxes.Clear();
        }
        if (expected.Has("aboutOpen")) {
            EXPECT_EQ(static_cast<bool>(IsWindowVisible(FForm2->Handle)), expected["aboutOpen"].Bool)
                << "the about window open";
            if (expected["aboutOpen"].Bool) {
                EXPECT_FALSE(IsWindowEnabled(FForm1->Handle)) << "the main window takes no input meanwhile";
            }
        }
        if (expected.Has("focus")) {
            EXPECT_EQ(GetFocus(), Control(expected["focus"].String)) << "the focus on " << expected["focus"].String;
        }
    }

    // Tab (or Shift+Tab) round the whole tab order, from the first field back to it; a
    // field Tab enters has its whole text selected.
    void WalkTabOrder(bool forward)
    {
        // The focus must already be on the chain's first field, as the first key is expected to
        // lead to the second. For fields A, B, C the walk forward visits B, C, A; backward, A
        // keeps its place while the others are reversed, giving C, B, A.
        std::vector<HWND> chain = TabChain(*FForm1);
        if (!forward)
            std::reverse(chain.begin() + 1, chain.end());
        chain.push_back(chain.front());
        for (size_t i = 1; i < chain.size(); ++i) {
            Key(VK_TAB, !forward);
            ASSERT_EQ(GetFocus(), chain[i]) << "after " << i << (forward ? " Tab" : " Shift+Tab");
            char className[16] = {};
            GetClassNameA(GetFocus(), className, sizeof className);
            if (std::string(className) == "Edit") {
                EXPECT_EQ(Selection(GetFocus()), (std::pair<int, int>{0, GetWindowTextLengthW(GetFocus())}))
                    << "Tab selects the whole text";
            }
        }
    }

    static void KeyStep(const TJsonValue& step)
    {
        const std::string& name = step["key"].String;
        // 0 is no virtual key and marks an unknown name. The assertion leaves this function only;
        // Walk then stops because it tests HasFatalFailure before each step.
        const UINT key = name == "Tab"      ? VK_TAB
                         : name == "Enter"  ? VK_RETURN
                         : name == "Space"  ? VK_SPACE
                         : name == "Escape" ? VK_ESCAPE
                                            : 0;
        ASSERT_NE(key, 0u) << "no key " << name;
        Key(key, step["shift"].Bool);
    }

    // Walks the steps from `FNext`. A press that opens the about window walks the steps
    // that follow while it is open, from inside its modal loop, until one closes it.
    void Walk(const std::vector<TJsonValue>& steps, bool inAbout)
    {
        while (FNext < steps.size() && !HasFatalFailure()) {
            // FNext moves on before the step is carried out, so a nested walk begins with the step
            // after the press. With steps 0 open, 1 expect, 2 "About Ok", 3 expect, the nested
            // walk takes 1 and 2 and the outer one resumes at 3.
            const TJsonValue& step = steps[FNext++];
            if (step.Has("unreadable")) {
                FAIL() << "the rows cannot be read: " << step["unreadable"].String;
            } else if (step.Has("type")) {
                Type(Control(step["type"].String), Wide(step["text"].String));
            } else if (step.Has("paste")) {
                const int repeat = step.Has("repeat") ? Length(static_cast<int>(step["repeat"].Number)) : 1;
                Paste(Control(step["paste"].String), Wide(Repeated(step["text"].String, repeat)));
            } else if (step.Has("press")) {
                HWND button = Control(step["press"].String);
                ASSERT_NE(button, nullptr);
                if (button == FForm1->Button3) {
                    // Must be queued before the Click, which does not return until the about
                    // window has closed. For the same reason the references it captures are still
                    // alive when it runs.
                    RunLater([&] {
                        Walk(steps, true);
                        // Happens when the steps run out or one fails fatally. Without the close,
                        // the modal loop would go on and the Click below would never return.
                        if (IsWindowVisible(FForm2->Handle)) {
                            ADD_FAILURE() << "the row left the about window open";
                            SendMessageW(FForm2->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
                        }
                    });
                }
                Click(button);
            } else if (step.Has("focus")) {
                SetFocus(Control(step["focus"].String));
            } else if (step.Has("key")) {
                KeyStep(step);
            } else if (step.Has("tabWalk")) {
                WalkTabOrder(step["tabWalk"].String == "forward");
            } else if (step.Has("expect")) {
                Expect(step["expect"]);
            } else {
                // FNext has already moved on, so the number shown counts from 1.
                FAIL() << "an unknown step in row " << GetParam().Name << " at " << FNext;
            }
            Pump();
            // The step just walked closed the about window: going back lets its modal loop end and
            // the outer walk continue.
            if (inAbout && !IsWindowVisible(FForm2->Handle))
                return;
        }
    }

    TBoxWatcher FBoxes;
    // The index of the next step, a member rather than a local because the outer and the nested
    // walk advance through the same row.
    size_t FNext = 0;
};

TEST_P(Scenario, Row)
{
    Walk(GetParam().Steps, false);
    EXPECT_EQ(FBoxes.Texts(), std::vector<std::string>{}) << "boxes after the row's last expectation";
}

// The row's name becomes the end of the test's name, as in View/Scenario.Row/CalculerAtStartFails.
// GoogleTest requires such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(View, Scenario, ::testing::ValuesIn(ReadScenarios()),
                         [](const ::testing::TestParamInfo<TScenario>& info) { return info.param.Name; });

} // namespace
