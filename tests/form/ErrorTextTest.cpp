/*
 * Pins down how an error message becomes the text and title of the box that shows it. Tables of
 * inputs and expected results check the title taken from a program path, the full stop added to a
 * message, and the shortening and breaking of long texts for display. Shortening and breaking
 * happen in one call, so the shortening test strips the break characters before it compares.
 */
#include "ErrorText.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string WithoutBreaks(std::string text)
{
    const std::string zwsp = "\u200B";
    // The search resumes at the erased place, not past it, because the following text has moved
    // there; of two breaks in a row, one would otherwise stay behind.
    for (size_t at = text.find(zwsp); at != std::string::npos; at = text.find(zwsp, at))
        text.erase(at, zwsp.size());
    return text;
}

// The title is the file name up to its first dot, so "Mon.Outil.bin" gives "Mon", and a dot in a
// directory's name has no effect. The first letter keeps its case and the rest become small.
TEST(ErrorTextTest, TitleComesFromTheProgramFileName)
{
    struct Case {
        const char* Path;
        const char* Title;
    };
    // clang-format off
    const Case cases[] = {
        {"/usr/bin/PUISSANCE.BIN", "Puissance"},
        {"/usr/bin/puissance.bin", "puissance"},
        {"/opt/x/Mon.Outil.bin", "Mon"},
        {"/usr/bin/Puissance", "Puissance"},
        {"/home/a.b/PUISSANCE", "Puissance"},
        {"Relative", "Relative"},
        {"/x/.hidden", ""},
        {"/x/ÉCLAIR.bin", "Éclair"},
        {"/x/PUISSANCÉ", "Puissancé"},
        // Latin-1's capitals from À to Þ, × among them, which is no letter; ß has no capital.
        {"/x/AÀÇÉÖ×ØÞß", "Aàçéö×øþß"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ApplicationTitleFromPath(c.Path), c.Title);
    }
}

// The last character decides: a letter, a digit, "?", ":" or "/" gets a full stop, while the other
// endings listed, and the empty message, stay as they are.
TEST(ErrorTextTest, FullStopRule)
{
    struct Case {
        const char* Message;
        const char* Shown;
    };
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"Fin.", "Fin."},
        {"Attention !", "Attention !"},
        {"(voir)", "(voir)"},
        {"Vraiment ?", "Vraiment ?."},
        {"mot", "mot."},
        {"12", "12."},
        {"liste :", "liste :."},
        {"virgule,", "virgule,"},
        {"tiret-", "tiret-"},
        {"espace ", "espace "},
        {"citation'", "citation'"},
        {"guillemet\"", "guillemet\""},
        {"entière", "entière."},
        {"slash/", "slash/."},
        {"ligne\n", "ligne\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(ErrorBoxText(c.Message), c.Shown);
    }
}

TEST(ErrorTextTest, VeryLongTextKeepsBothEnds)
{
    const std::string text = "'" + std::string(1'000'000, 'z') + "' fin.";
    const std::string shown = WithoutBreaks(ErrorBoxDisplayText(text));
    // Each end keeps 2000 characters: the opening quote and 1999 letters in front, 1994 letters
    // and the six of "' fin." behind.
    EXPECT_EQ(shown, "'" + std::string(1999, 'z') + " […] " + std::string(1994, 'z') + "' fin.");
    const std::string shortText = NotIntegerBoxText("abc");
    EXPECT_EQ(ErrorBoxDisplayText(shortText), shortText);
}

TEST(ErrorTextTest, LongRunsGetBreakOpportunitiesAndCharactersStayWhole)
{
    const std::string zwsp = "\u200B";
    struct Case {
        const char* Name;
        std::string Text;
        std::string Shown;
    };
    const std::string fire = "\xF0\x9F\x94\xA5"; // four bytes, one character
    std::string fires;
    for (int k = 0; k < 70; ++k)
        fires += fire;
    std::string firesShown;
    // The break stands before character 64 counted from 0, which is byte 256: characters are
    // counted, not bytes.
    for (int k = 0; k < 70; ++k)
        firesShown += (k == 64 ? zwsp : "") + fire;
    // clang-format off
    const Case cases[] = {
        {"130 digits", std::string(130, '7'), std::string(64, '7') + zwsp + std::string(64, '7') + zwsp + "77"},
        {"a blank restarts the run", std::string(64, 'a') + " " + std::string(64, 'b'),
         std::string(64, 'a') + " " + std::string(64, 'b')},
        {"a no-break space is a blank", std::string(60, 'a') + "\u00A0" + std::string(60, 'b'),
         std::string(60, 'a') + "\u00A0" + std::string(60, 'b')},
        {"a narrow no-break space is a blank", std::string(60, 'a') + "\u202F" + std::string(60, 'b'),
         std::string(60, 'a') + "\u202F" + std::string(60, 'b')},
        {"characters of four bytes", fires, firesShown},
        {"a byte that starts no character", std::string(65, '\xFF'), std::string(64, '\xFF') + zwsp + "\xFF"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ErrorBoxDisplayText(c.Text), c.Shown);
    }
}

} // namespace
