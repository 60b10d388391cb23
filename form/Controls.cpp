/*
 * Keeps the layout of both windows as constant tables and answers the questions a view asks of
 * them. A view takes a table through MainControls or AboutControls and passes it back to the
 * lookups, which return pointers into those same rows, so no row is copied. TabOrder sorts such
 * pointers, and FirstFocus takes the front of its result. The rest is arithmetic and text work:
 * wrapping a fixed-size label, filling and framing a gauge, finding the longest caption. Nothing
 * here changes after start-up, so the functions can be called in any order.
 */
#include "Controls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The last two numbers are the furthest right and bottom edges of the rows below and must follow
// when a control moves. GroupBox4 sets both here: 6 + 551 = 557 and 254 + 211 = 465. In the about
// window Memo1 gives 8 + 329 = 337 and Button1 gives 108 + 25 = 133. The extern declarations in
// the header give these constants external linkage; const alone would keep them local to this
// source file.
const TWindowRow MainWindow = {"Form1", "Estimation de la puissance d'un perso :", 192, 107, 581, 505, 557, 465};
// It opens at the main window's opening point.
const TWindowRow AboutWindow = {"Form2", "A propos", 192, 107, 360, 174, 337, 133};

namespace {

using enum TControlKind;
using enum TParent;
using enum TElement;
using enum TStat;

// What assistive technologies call a field or gauge is its group, row and column as the
// window shows them: the labels beside them are placed by hand, not tied to them, so a
// view could not find these names itself. A group is called by its caption without the
// blanks that widen the gap in its frame. The Eau fields come before the Air fields in
// tab order, and "Quitter" before "Calculer" and "A propos".
// clang-format off
const TControlRow MainRows[] = {
//   name        kind      parent      left top  width height text  tab  accessible name  role  options  colour
    {"GroupBox1", GroupBox, ClientArea, 6, 6, 259, 241, "    Statistiques :    ", 0, "Statistiques :", {}},
    {"GroupBox3", GroupBox, ClientArea, 270, 6, 197, 243, "   Puissance de sort :    ", 0, "Puissance de sort :", {}},
    {"GroupBox4", GroupBox, ClientArea, 6, 254, 551, 211, "   Puissance elementaliste :   ", 0, "Puissance elementaliste :", {}},

    {"Label6", Label, GroupBox1, 92, 46, 16, 13, "Pur", 0, nullptr, {}},
    {"Label7", Label, GroupBox1, 144, 46, 33, 13, "Booste", 0, nullptr, {}},
    {"Label1", Label, GroupBox1, 30, 66, 33, 13, "Force :", 0, nullptr, {}},
    {"Label2", Label, GroupBox1, 38, 91, 25, 13, "End :", 0, nullptr, {}},
    {"Label3", Label, GroupBox1, 35, 112, 28, 13, "Dext :", 0, nullptr, {}},
    {"Label4", Label, GroupBox1, 38, 139, 25, 13, "Sag :", 0, nullptr, {}},
    {"Label5", Label, GroupBox1, 45, 162, 18, 13, "Int :", 0, nullptr, {}},
    {"Label26", Label, GroupBox3, 84, 18, 25, 13, "Puiss", 0, nullptr, {}},
    {"Label20", Label, GroupBox3, 20, 38, 34, 13, "Terre : ", 0, nullptr, {}},
    {"Label21", Label, GroupBox3, 27, 64, 27, 13, "Feu : ", 0, nullptr, {}},
    {"Label22", Label, GroupBox3, 33, 86, 21, 13, "Air : ", 0, nullptr, {}},
    {"Label23", Label, GroupBox3, 26, 110, 28, 13, "Eau : ", 0, nullptr, {}},
    {"Label24", Label, GroupBox3, 8, 132, 46, 13, "Lumiere : ", 0, nullptr, {}},
    {"Label46", Label, GroupBox3, 16, 156, 38, 13, "Necro : ", 0, nullptr, {}},
    {"Label28", Label, GroupBox4, 28, 26, 34, 13, "Terre : ", 0, nullptr, {}},
    {"Label29", Label, GroupBox4, 35, 52, 27, 13, "Feu : ", 0, nullptr, {}},
    {"Label30", Label, GroupBox4, 41, 74, 21, 13, "Air : ", 0, nullptr, {}},
    {"Label31", Label, GroupBox4, 34, 98, 28, 13, "Eau : ", 0, nullptr, {}},
    {"Label32", Label, GroupBox4, 16, 120, 46, 13, "Lumiere : ", 0, nullptr, {}},
    {"Label45", Label, GroupBox4, 24, 148, 38, 13, "Necro : ", 0, nullptr, {}},
    {"Label47", Label, GroupBox3, 14, 192, 99, 27, "Rang de puissance magique brute : ", 0, nullptr, {}, Wrapped},

    {"Gauge1", Gauge, GroupBox4, 72, 26, 411, 17, "", 0, "Jauge Terre", GaugeRole(Terre), NoOption, clGreen},
    {"Gauge2", Gauge, GroupBox4, 72, 52, 411, 17, "", 0, "Jauge Feu", GaugeRole(Feu), NoOption, clRed},
    {"Gauge3", Gauge, GroupBox4, 72, 74, 411, 17, "", 0, "Jauge Air", GaugeRole(Air), NoOption, clBtnFace},
    {"Gauge4", Gauge, GroupBox4, 74, 96, 411, 17, "", 0, "Jauge Eau", GaugeRole(Eau), NoOption, clBlue},
    {"Gauge5", Gauge, GroupBox4, 72, 120, 411, 17, "", 0, "Jauge Lumiere", GaugeRole(Lumiere), NoOption, clYellow},
    {"Gauge7", Gauge, GroupBox4, 72, 148, 411, 17, "", 0, "Jauge Necro", GaugeRole(Necro), NoOption, clBlack},

    {"Edit1", Edit, GroupBox1, 82, 63, 41, 21, "0", 1, "Force, pur", PureRole(Force)},
    {"Edit6", Edit, GroupBox1, 140, 63, 41, 21, "", 6, "Force, booste", BoostedRole(Force)},
    {"Edit2", Edit, GroupBox1, 82, 87, 41, 21, "0", 2, "End, pur", PureRole(End)},
    {"Edit7", Edit, GroupBox1, 140, 87, 41, 21, "", 7, "End, booste", BoostedRole(End)},
    {"Edit3", Edit, GroupBox1, 82, 110, 41, 21, "0", 3, "Dext, pur", PureRole(Dext)},
    {"Edit8", Edit, GroupBox1, 140, 110, 41, 21, "", 8, "Dext, booste", BoostedRole(Dext)},
    {"Edit4", Edit, GroupBox1, 82, 134, 41, 21, "0", 4, "Sag, pur", PureRole(Sag)},
    {"Edit9", Edit, GroupBox1, 140, 134, 41, 21, "", 9, "Sag, booste", BoostedRole(Sag)},
    {"Edit5", Edit, GroupBox1, 82, 157, 41, 21, "0", 5, "Int, pur", PureRole(Int)},
    {"Edit10", Edit, GroupBox1, 140, 159, 41, 21, "", 10, "Int, booste", BoostedRole(Int)},
    {"Edit11", Edit, GroupBox3, 78, 35, 41, 21, "0", 11, "Puissance de sort, Terre", SpellRole(Terre)},
    {"Edit12", Edit, GroupBox3, 78, 59, 41, 21, "0", 12, "Puissance de sort, Feu", SpellRole(Feu)},
    {"Edit14", Edit, GroupBox3, 78, 82, 41, 21, "0", 14, "Puissance de sort, Air", SpellRole(Air)},
    {"Edit13", Edit, GroupBox3, 78, 106, 41, 21, "0", 13, "Puissance de sort, Eau", SpellRole(Eau)},
    {"Edit15", Edit, GroupBox3, 78, 129, 41, 21, "0", 15, "Puissance de sort, Lumiere", SpellRole(Lumiere)},
    {"Edit30", Edit, GroupBox3, 78, 153, 41, 21, "0", 16, "Puissance de sort, Necro", SpellRole(Necro)},
    {"Edit39", Edit, GroupBox3, 138, 195, 41, 21, "", 17, "Rang de puissance magique brute", RankRole(), ReadOnly},
    {"Edit32", Edit, GroupBox4, 498, 26, 41, 21, "", 18, "Puissance elementaliste, Terre", PowerRole(Terre)},
    {"Edit33", Edit, GroupBox4, 498, 50, 41, 21, "", 19, "Puissance elementaliste, Feu", PowerRole(Feu)},
    {"Edit35", Edit, GroupBox4, 498, 73, 41, 21, "", 21, "Puissance elementaliste, Air", PowerRole(Air)},
    {"Edit34", Edit, GroupBox4, 498, 97, 41, 21, "", 20, "Puissance elementaliste, Eau", PowerRole(Eau)},
    {"Edit37", Edit, GroupBox4, 498, 121, 41, 21, "", 22, "Puissance elementaliste, Lumiere", PowerRole(Lumiere)},
    {"Edit38", Edit, GroupBox4, 498, 146, 41, 21, "", 23, "Puissance elementaliste, Necro", PowerRole(Necro)},

    {"Button1", Button, ClientArea, 482, 116, 75, 25, "Quitter", 24, nullptr, {}, NoOption, clBlack, TCommand::Quit},
    {"Button2", Button, ClientArea, 480, 44, 75, 25, "Calculer", 25, nullptr, {}, NoOption, clBlack, TCommand::Calculate},
    {"Button3", Button, ClientArea, 482, 80, 75, 25, "A propos", 26, nullptr, {}, NoOption, clBlack, TCommand::About},
};

// The memo's text is the credits (Credits.h).
const TControlRow AboutRows[] = {
    {"Memo1", Memo, ClientArea, 8, 8, 329, 85, "", 1, "A propos, texte", {}, ReadOnly},
    {"Button1", Button, ClientArea, 148, 108, 75, 25, "Ok", 2, nullptr, {}, NoOption, clBlack, TCommand::Close},
};
// clang-format on

} // namespace

// The span takes its length from the array, so a row added to the table needs no count changed. It
// views static storage, so pointers to its rows stay good while the program runs.
std::span<const TControlRow> MainControls()
{
    return MainRows;
}

std::span<const TControlRow> AboutControls()
{
    return AboutRows;
}

// The strings repeat the Name of the group rows in MainRows, so a renamed group must be renamed
// here too for a lookup by parent name to find it.
const char* ParentName(TParent parent)
{
    switch (parent) {
    case TParent::GroupBox1: return "GroupBox1";
    case TParent::GroupBox3: return "GroupBox3";
    case TParent::GroupBox4: return "GroupBox4";
    // Leaves the switch for the nullptr below. With no default label, a compiler that warns about
    // unhandled enumerators can point here when TParent grows.
    case TParent::ClientArea: break;
    }
    return nullptr;
}

// Names are unique within a table but not across the two: "Button1" is "Quitter" in the main
// window and "Ok" in the about window. The caller therefore chooses the rows to search.
const TControlRow* FindControl(std::span<const TControlRow> rows, std::string_view name)
{
    // Comparing with a string_view compares characters; two const char* would compare addresses.
    const auto found =
        std::find_if(rows.begin(), rows.end(), [name](const TControlRow& row) { return row.Name == name; });
    return found == rows.end() ? nullptr : &*found;
}

const TControlRow* FindControl(std::span<const TControlRow> rows, TRole role)
{
    // Labels, groups and buttons share the default role, so without this test a search for it
    // would return the first of them, GroupBox1 in the main table.
    if (role.Kind == TRoleKind::None)
        return nullptr;
    // Equality covers Kind and Index together: the first statistic and the first element both have
    // index 0, and Kind keeps their fields apart.
    const auto found =
        std::find_if(rows.begin(), rows.end(), [role](const TControlRow& row) { return row.Role == role; });
    return found == rows.end() ? nullptr : &*found;
}

// Sorting is needed because rows stand in creation order: Edit14 (Air, position 14) comes before
// Edit13 (Eau, position 13). The result points into `rows`, whose storage must outlive it.
std::vector<const TControlRow*> TabOrder(std::span<const TControlRow> rows)
{
    std::vector<const TControlRow*> order;
    for (const TControlRow& row : rows) {
        if (row.TabPosition > 0)
            order.push_back(&row);
    }
    // std::sort does not keep equal elements in order, so positions must be distinct within a
    // window, as they are in both tables (1 to 26, and 1 to 2).
    std::sort(order.begin(), order.end(),
              [](const TControlRow* a, const TControlRow* b) { return a->TabPosition < b->TabPosition; });
    return order;
}

const TControlRow* FirstFocus(std::span<const TControlRow> rows)
{
    // A read-only field counts like any other: the about window starts on Memo1, the main window
    // on Edit1.
    const std::vector<const TControlRow*> order = TabOrder(rows);
    return order.empty() ? nullptr : order.front();
}

namespace {

// The characters of UTF-8 `text`: the bytes that begin one.
size_t Characters(std::string_view text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é", two bytes long,
    // counts as one character.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

// `words`, views into one text, laid out first-fit into lines of at most `limit`
// characters, each line the text from its first word to its last; a word longer than
// the limit is a line of its own.
std::vector<std::string_view> FirstFit(const std::vector<std::string_view>& words, size_t limit)
{
    std::vector<std::string_view> lines;
    // The open line runs from `start` to `end`, the end of its last accepted word; a null `start`
    // means no line is open. Subtracting these pointers is valid because the words are views into
    // one text, in text order.
    const char* start = nullptr;
    const char* end = nullptr;
    for (const std::string_view word : words) {
        // Measures the line as it would be with this word, blanks between words included. The
        // first word of a line skips the test, which is how an overlong word gets placed.
        if (start
            && Characters(std::string_view(start, static_cast<size_t>(word.data() + word.size() - start))) > limit) {
            // Closes the line at the previous word's end, which drops the blanks before the
            // current word.
            lines.emplace_back(start, static_cast<size_t>(end - start));
            start = nullptr;
        }
        if (!start)
            start = word.data();
        end = word.data() + word.size();
    }
    // The loop closes a line when a later word overflows it, so the last one is still open here;
    // with no words there is none.
    if (start)
        lines.emplace_back(start, static_cast<size_t>(end - start));
    return lines;
}

} // namespace

// The views point into row.Text, which must outlive them. A text without words gives an empty
// vector.
std::vector<std::string_view> WrappedLines(const TControlRow& row)
{
    const std::string_view text = row.Text;
    std::vector<std::string_view> words;
    size_t longest = 0;
    for (size_t at = 0; at < text.size();) {
        // Without a further blank, find returns npos and min turns it into the text's end; `at`
        // then passes the end and the loop stops.
        const size_t blank = std::min(text.find(' ', at), text.size());
        // False at a leading, repeated or trailing blank, so no empty word is stored.
        if (blank > at) {
            words.push_back(text.substr(at, blank - at));
            longest = std::max(longest, Characters(words.back()));
        }
        at = blank + 1;
    }
    // The shortest limit at which the words fit in the lines the height holds; the whole
    // text on one line always fits.
    const size_t lines = static_cast<size_t>(std::max(1, row.Height / TextHeight));
    // Label47 is 27 high: 27 / 13 gives 2 lines. The search starts at 9, the length of
    // "puissance". Limits up to 16 need three lines or more; 17 fits "Rang de puissance" and
    // "magique brute :". Starting at the longest word means no word exceeds the limit, and holding
    // at least one line guarantees an end.
    for (size_t limit = longest;; ++limit) {
        std::vector<std::string_view> laid = FirstFit(words, limit);
        if (laid.size() <= lines)
            return laid;
    }
}

// The number is printed as given, without the clamping GaugeFilledWidth does: 150 gives "150%"
// beside a full bar.
std::string GaugeText(int percent)
{
    return std::to_string(percent) + "%";
}

// Integer division drops the fraction: 409 pixels at 91% give 37219 / 100 = 372. At 100% the bar
// is exactly innerWidth, so the result fits an int again.
int GaugeFilledWidth(int innerWidth, int percent)
{
    if (innerWidth <= 0)
        return 0;
    // 64 bits so that a very wide gauge cannot overflow the product.
    return static_cast<int>(static_cast<int64_t>(innerWidth) * std::clamp(percent, 0, 100) / 100);
}

int GaugeFrameWidth(double scale)
{
    // lround takes halves away from zero: 1.25 gives 1 and 1.5 gives 2. A scale under 0.5 would
    // round to 0 and lose the frame, hence the max.
    return std::max(1, static_cast<int>(std::lround(scale)));
}

std::string_view LongestCaption()
{
    std::string_view longest;
    for (const auto rows : {MainControls(), AboutControls()}) {
        for (const TControlRow& row : rows) {
            // Edit and Memo texts are field contents, not captions. Blanks count, so Label47 wins
            // with 34 bytes, its trailing blank included. LongestCaptionWidth is the width of this
            // caption and must be measured again if another becomes the longest. On a tie the
            // strict comparison keeps the earlier row.
            if (row.Kind != TControlKind::Edit && row.Kind != TControlKind::Memo
                && std::string_view(row.Text).size() > longest.size())
                longest = row.Text;
        }
    }
    return longest;
}
