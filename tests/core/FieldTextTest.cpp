/*
 * Checks the conversion between the text of an input field and an integer, in both directions.
 * Accepted texts are compared by value, and rejected ones go through ErrorOf, which turns the
 * exception into its message so that the exact wording can be compared. The last tests chain the
 * two conversions, once to show that spelling variants collapse to plain decimal and once to show
 * that written numbers read back unchanged.
 */
#include "Errors.h"
#include "FieldText.h"
#include "WorkedExample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The message, or nothing when the text reads. Caught as the error boundary catches it,
// through the common base.
std::optional<std::string> ErrorOf(const std::string& text)
{
    try {
        FieldTextToInt(text);
    } catch (const Exception& error) {
        return error.GetMessage();
    }
    return std::nullopt;
}

// Leading spaces, one sign and leading zeros are accepted in decimal. The prefixes $, x and 0x, in
// either case, introduce hexadecimal, which fills a 32-bit pattern: $7FFFFFFF is INT32_MAX, while
// $80000000 wraps to INT32_MIN and $FFFFFFFF to -1.
TEST(FieldTextTest, ReadsValidTexts)
{
    struct Case {
        std::string Text;
        int32_t Value;
    };
    // clang-format off
    const Case cases[] = {
        {"0", 0},
        {" 42", 42},
        {"   7", 7},
        {"+42", 42},
        {"-42", -42},
        {"-0", 0},
        {"+0", 0},
        {"007", 7},
        {"0000000000000000000000042", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"214748364", 214748364},
        {"2147483640", 2147483640},
        {"$1F", 31},
        {"$1f", 31},
        {"x1F", 31},
        {"X1F", 31},
        {"0x1F", 31},
        {"0X1F", 31},
        {"  0x1f", 31},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$7FFFFFFF", INT32_MAX},
        {"$000000000001", 1},
        {"$0FFFFFFFF", -1},
        {"xFFFFFFFF", -1},
        {"$0", 0},
        {"00", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.Text + "\"");
        EXPECT_EQ(FieldTextToInt(c.Text), c.Value);
    }
}

// Only leading spaces are skipped, so a trailing space or a tab is an error, and a sign cannot go
// with a hexadecimal prefix. Some literals are split in two because the digit after an escape
// would otherwise be read as part of it; the explicit length 3 keeps the embedded NUL.
TEST(FieldTextTest, RejectsInvalidTexts)
{
    // clang-format off
    const std::string cases[] = {
        "",
        "   ",
        "42 ",
        "\t5",
        "\n5",
        "\xC2\xA0" "5", // a no-break space is not a space
        "- 5",
        "+-5",
        "--5",
        "+",
        "-",
        "2147483648",
        "-2147483649",
        "4294967296",
        "99999999999",
        "-99999999999",
        "$100000000",
        "$",
        "x",
        "0x",
        "X",
        "-$1F",
        "-0x1F",
        "+$1F",
        "+x1F",
        "00x1F",
        "$$1F",
        "$ 1F",
        "1F",
        "12abc",
        "1.5",
        "1,5",
        "1e3",
        "50%",
        "$1G",
        "0x1F ",
        std::string("4\0" "2", 3),
        "\xD9\xA3", // an Arabic-Indic digit is no digit here
        // Quoted unchanged in the message: blanks, format directives, markup, accents.
        "%s%n%d",
        "  abc  ",
        "<b>x</b>",
        "héllo",
    };
    // clang-format on
    for (const std::string& text : cases) {
        SCOPED_TRACE("text: \"" + text + "\"");
        // A text that is wrongly accepted yields nullopt, which never equals a message, so it
        // fails here too.
        EXPECT_EQ(ErrorOf(text), ExpectedNotIntegerMessage(text));
    }
}

TEST(FieldTextTest, MessageIsUtf8)
{
    // The message is UTF-8: "entière" carries a two-byte è.
    EXPECT_NE(NotAnIntegerMessage("a").find("enti\xC3\xA8re"), std::string::npos);
}

TEST(FieldTextTest, MessageHasNoLengthLimit)
{
    const std::string text(1'000'000, 'z');
    const auto message = ErrorOf(text);
    // Stops the test here, because dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(message.has_value());
    // The message for an empty text measures the fixed wording; one byte of it precedes the quoted
    // text, hence the offset 1 below.
    EXPECT_EQ(message->size(), text.size() + NotAnIntegerMessage("").size());
    EXPECT_EQ(message->substr(1, text.size()), text);
}

TEST(FieldTextTest, WritesPlainDecimal)
{
    EXPECT_EQ(IntToFieldText(int32_t{0}), "0");
    EXPECT_EQ(IntToFieldText(int32_t{7}), "7");
    EXPECT_EQ(IntToFieldText(int32_t{-15}), "-15");
    EXPECT_EQ(IntToFieldText(int32_t{INT32_MAX}), "2147483647");
    EXPECT_EQ(IntToFieldText(int32_t{INT32_MIN}), "-2147483648");
    EXPECT_EQ(IntToFieldText(int64_t{5000000000}), "5000000000");
    EXPECT_EQ(IntToFieldText(int64_t{INT64_MAX}), "9223372036854775807");
    EXPECT_EQ(IntToFieldText(int64_t{INT64_MIN}), "-9223372036854775808");
    EXPECT_EQ(IntToFieldText(int64_t{-1}), "-1");
    EXPECT_EQ(IntToFieldText(int64_t{0}), "0");
}

TEST(FieldTextTest, ReadingThenWritingGivesPlainForm)
{
    struct Case {
        std::string Text;
        std::string Plain;
    };
    // clang-format off
    const Case cases[] = {
        {" 007", "7"}, {"+5", "5"}, {"-0", "0"}, {"$FF", "255"}, {"xFFFFFFFF", "-1"}, {"0x80000000", "-2147483648"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(IntToFieldText(FieldTextToInt(c.Text)), c.Plain);
    }
}

TEST(FieldTextTest, WrittenTextReadsBack)
{
    // Edges of every decade and of the accumulation bound, both signs.
    for (int64_t magnitude = 1; magnitude <= 2147483648LL; magnitude *= 10) {
        for (int64_t delta = -2; delta <= 2; ++delta) {
            for (int64_t sign : {1, -1}) {
                const int64_t value = sign * (magnitude + delta);
                if (value < INT32_MIN || value > INT32_MAX)
                    continue;
                const auto v32 = static_cast<int32_t>(value);
                EXPECT_EQ(FieldTextToInt(IntToFieldText(v32)), v32);
            }
        }
    }
    // 214748364 is INT32_MAX / 10: one more digit fits only up to 7, and 214748365 has no room for
    // another.
    for (int32_t v : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 214748364, 214748365, -214748365})
        EXPECT_EQ(FieldTextToInt(IntToFieldText(v)), v);
}

} // namespace
