#pragma once
// A strict check of a JSON text, for the tests of what the web page parses: exactly one
// value with only JSON's four whitespace characters around it; strings without raw
// control characters and with only JSON's escapes; numbers in JSON's grammar (no "+",
// no leading zero, digits on both sides of "."); no trailing comma; no key twice in one
// object (compared as written). Bytes from 0x20 up inside strings are taken as they are.

#include <set>
#include <string>
#include <string_view>

namespace JsonCheckDetail {

struct TFailure {
    std::string What;
};

struct TParser {
    std::string_view Text;
    size_t At = 0;

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw TFailure{"byte " + std::to_string(At) + ": " + what};
    }
    bool Next(std::string_view one) const { return At < Text.size() && one.find(Text[At]) != std::string_view::npos; }
    bool Eat(std::string_view one)
    {
        if (!Next(one))
            return false;
        ++At;
        return true;
    }
    void Expect(char c)
    {
        if (!Eat(std::string_view(&c, 1)))
            Fail(std::string("expected '") + c + "'");
    }
    void Blank()
    {
        while (Eat(" \t\n\r")) {
        }
    }
    bool Digits()
    {
        const size_t from = At;
        while (Eat("0123456789")) {
        }
        return At > from;
    }
    bool Word(std::string_view word)
    {
        if (Text.substr(At, word.size()) != word)
            return false;
        At += word.size();
        return true;
    }

    // The string as written between its quotation marks.
    std::string String()
    {
        Expect('"');
        const size_t from = At;
        while (!Eat("\"")) {
            if (At == Text.size() || static_cast<unsigned char>(Text[At]) < 0x20)
                Fail("a string without its end, or a control character in it");
            if (!Eat("\\")) {
                ++At;
            } else if (!Eat("\"\\/bfnrt")) {
                Expect('u');
                for (int k = 0; k < 4; ++k) {
                    if (!Eat("0123456789abcdefABCDEF"))
                        Fail("a \\u escape without four hexadecimal digits");
                }
            }
        }
        return std::string(Text.substr(from, At - 1 - from));
    }

    void Number()
    {
        Eat("-");
        if (!Eat("0") && !Digits())
            Fail("no value");
        if (Eat(".") && !Digits())
            Fail("no digit after '.'");
        if (Eat("eE")) {
            Eat("+-");
            if (!Digits())
                Fail("no digit in the exponent");
        }
    }

    void Value()
    {
        Blank();
        const bool object = Eat("{");
        if (object || Eat("[")) {
            const char close = object ? '}' : ']';
            std::set<std::string> keys;
            Blank();
            if (Eat(std::string_view(&close, 1)))
                return;
            do {
                if (object) {
                    Blank();
                    const size_t key = At;
                    if (!keys.insert(String()).second) {
                        At = key;
                        Fail("a key met twice");
                    }
                    Blank();
                    Expect(':');
                }
                Value();
                Blank();
            } while (Eat(","));
            Expect(close);
        } else if (Next("\"")) {
            String();
        } else if (!Word("true") && !Word("false") && !Word("null")) {
            Number();
        }
    }
};

} // namespace JsonCheckDetail

// Empty when `text` is one valid JSON value; otherwise what is wrong, and at which byte.
inline std::string JsonError(std::string_view text)
{
    JsonCheckDetail::TParser parser{text};
    try {
        parser.Value();
        parser.Blank();
        if (parser.At != text.size())
            parser.Fail("text after the value");
    } catch (const JsonCheckDetail::TFailure& failure) {
        return failure.What;
    }
    return {};
}
