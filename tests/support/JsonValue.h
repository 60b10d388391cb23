/*
 * Turns JSON text into a tree of owned values in one forward pass. ReadJson sets a TReader over
 * the text; its Value method looks at the next character, picks the kind and calls itself for
 * whatever is nested. The reader's methods share one position, At, which each moves past what it
 * has consumed. Strings are copied out, so the tree does not depend on the input buffer once
 * ReadJson returns.
 */
#pragma once
// A JSON text read into values, for the tests of a view without a toolkit's reader (the
// Windows view reads the scenario rows with it): objects keep their keys' order, numbers
// are doubles, strings UTF-8. A text that is no JSON throws std::runtime_error with the
// byte where it stops.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Kind tells which member carries the value; the others keep their defaults. A default-built value
// is therefore a null.
struct TJsonValue {
    enum class TKind : uint8_t { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
    bool Bool = false;
    double Number = 0;
    std::string String;
    std::vector<TJsonValue> Items;                          // an array's
    std::vector<std::pair<std::string, TJsonValue>> Fields; // an object's, in order

    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    // Searches from the front, so with a repeated key the first one wins. A value that is no
    // object has no Fields and gives nullptr. The pointer refers into Fields and lasts only while
    // that vector is unchanged.
    const TJsonValue* Find(std::string_view key) const
    {
        for (const auto& [name, value] : Fields) {
            if (name == key)
                return &value;
        }
        return nullptr;
    }
    // The field `key`, or a null value.
    const TJsonValue& operator[](std::string_view key) const
    {
        // Shared by every failed lookup, so the returned reference stays valid and lookups can be
        // chained: v["a"]["b"] is null when "a" is missing. Has tells a missing key from one that
        // holds null.
        static const TJsonValue none;
        const TJsonValue* value = Find(key);
        return value ? *value : none;
    }
};

namespace JsonValueDetail {

struct TReader {
    std::string_view Text;
    size_t At = 0;

    [[noreturn]] void Fail(const char* what) const
    {
        throw std::runtime_error("JSON byte " + std::to_string(At) + ": " + what);
    }
    void Blank()
    {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
            ++At;
    }
    // Skips whitespace before comparing, and that stays skipped even when the answer is false.
    // Inside a string it would lose spaces, so String reads its characters directly after the
    // opening quotation mark.
    bool Eat(char c)
    {
        Blank();
        if (At < Text.size() && Text[At] == c) {
            ++At;
            return true;
        }
        return false;
    }
    void Need(char c)
    {
        if (!Eat(c))
            Fail("unexpected character");
    }
    bool Word(std::string_view word)
    {
        if (Text.substr(At, word.size()) != word)
            return false;
        At += word.size();
        return true;
    }
    unsigned Hex4()
    {
        // Checked once here so that the four reads below stay inside the text.
        if (At + 4 > Text.size())
            Fail("short \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Text[At++];
            code = code * 16
                   + static_cast<unsigned>(c >= '0' && c <= '9'   ? c - '0'
                                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                  : (Fail("bad \\u escape"), 0));
        }
        return code;
    }
    // Appends one code point as UTF-8, in one to four bytes. 0xE9 takes the second branch: 0xC0 |
    // 3 and 0x80 | 0x29 give C3 A9.
    static void Put(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    std::string String()
    {
        Need('"');
        std::string out;
        while (true) {
            if (At >= Text.size())
                Fail("unterminated string");
            const char c = Text[At++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (At >= Text.size())
                Fail("unterminated escape");
            switch (const char e = Text[At++]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned code = Hex4();
                if (code >= 0xD800 && code < 0xDC00 && Word("\\u"))
                    code = 0x10000 + ((code - 0xD800) << 10) + (Hex4() - 0xDC00);
                Put(out, code);
                break;
            }
            default: out += e; break; // " \ /
            }
        }
    }
    TJsonValue Value()
    {
        Blank();
        TJsonValue value;
        if (At >= Text.size())
            Fail("no value");
        const char c = Text[At];
        if (c == '{') {
            value.Kind = TJsonValue::TKind::Object;
            ++At;
            if (Eat('}'))
                return value;
            // A comma commits to another member, so "{}" has to be handled before the loop, and a
            // comma followed by '}' fails in String.
            do {
                Blank();
                std::string key = String();
                Need(':');
                value.Fields.emplace_back(std::move(key), Value());
            } while (Eat(','));
            Need('}');
        } else if (c == '[') {
            value.Kind = TJsonValue::TKind::Array;
            ++At;
            if (Eat(']'))
                return value;
            do
                value.Items.push_back(Value());
            while (Eat(','));
            Need(']');
        } else if (c == '"') {
            value.Kind = TJsonValue::TKind::String;
            value.String = String();
        } else if (Word("true") || Word("false")) {
            value.Kind = TJsonValue::TKind::Bool;
            // Word has already moved At past the literal, so its last two letters decide: "ue" for
            // true, "se" for false.
            value.Bool = Text[At - 1] == 'e' && Text[At - 2] == 'u';
        } else if (Word("null")) {
        } else {
            // Takes the longest run of number characters and lets std::stod convert it: "-12.5e1"
            // gives -125. An empty run means that no kind of value starts here, as at the ']' of
            // "[1,]".
            const size_t start = At;
            while (At < Text.size() && std::string_view("+-.0123456789eE").find(Text[At]) != std::string_view::npos)
                ++At;
            if (At == start)
                Fail("unexpected character");
            value.Kind = TJsonValue::TKind::Number;
            value.Number = std::stod(std::string(Text.substr(start, At - start)));
        }
        return value;
    }
};

} // namespace JsonValueDetail

inline TJsonValue ReadJson(std::string_view text)
{
    JsonValueDetail::TReader reader{text};
    TJsonValue value = reader.Value();
    reader.Blank();
    // Value stops right after the first value, so anything but whitespace left over is an error:
    // "1 2" fails at byte 2.
    if (reader.At != text.size())
        reader.Fail("text after the value");
    return value;
}
