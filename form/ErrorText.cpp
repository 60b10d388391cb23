#include "ErrorText.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The UTF-8 characters of a text, as [begin, end) byte ranges. A byte that starts no
// valid sequence counts as one character of its own, so that no text is ever cut inside
// a character and none is rejected.
template <class TVisit>
void ForEachCharacter(std::string_view text, TVisit visit)
{
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = begin + 1;
        while (end < text.size() && IsContinuationByte(static_cast<unsigned char>(text[end])) && end - begin < 4)
            ++end;
        visit(text.substr(begin, end - begin));
        begin = end;
    }
}

char32_t CodePoint(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1)
        return lead;
    char32_t code = lead & (0x7F >> character.size());
    for (size_t k = 1; k < character.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
    return code;
}

// Blanks, where a long line may break: the ASCII ones and Unicode's space separators.
bool IsBlank(char32_t code)
{
    return (code >= 9 && code <= 13) || code == 32 || code == 0x85 || code == 0xA0 || code == 0x1680
           || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F
           || code == 0x3000;
}

} // namespace

std::string ErrorBoxText(std::string_view message)
{
    // In UTF-8 the last byte of a character other than ASCII is above "." too.
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string ErrorBoxDisplayText(std::string_view text)
{
    // A box lays out every character it holds; a message quoting a field of a million
    // characters would freeze it. Nobody reads that much: keep both ends.
    constexpr size_t Kept = 2000;
    size_t characters = 0;
    ForEachCharacter(text, [&characters](std::string_view) { ++characters; });
    std::string kept;
    if (characters <= 2 * Kept) {
        kept = text;
    } else {
        size_t index = 0;
        ForEachCharacter(text, [&](std::string_view character) {
            if (index == Kept)
                kept += " […] ";
            if (index < Kept || index >= characters - Kept)
                kept += character;
            ++index;
        });
    }

    // A word too long for the box is broken, as message boxes do, so that the box stays
    // narrower than the screen: an invisible break opportunity (zero-width space) after
    // every 64 characters of a run without blanks.
    constexpr size_t LongestRun = 64;
    std::string shown;
    shown.reserve(kept.size() + kept.size() / LongestRun * 3);
    size_t run = 0;
    ForEachCharacter(kept, [&](std::string_view character) {
        run = IsBlank(CodePoint(character)) ? 0 : run + 1;
        if (run > LongestRun) {
            shown += "\u200B";
            run = 1;
        }
        shown += character;
    });
    return shown;
}

std::string ApplicationTitleFromPath(std::string_view programPath)
{
    std::string_view name = programPath.substr(programPath.rfind('/') + 1); // npos + 1 is 0
    name = name.substr(0, name.find('.'));
    std::string title;
    bool first = true;
    ForEachCharacter(name, [&](std::string_view character) {
        std::string lowered(character);
        if (!first) {
            const char32_t code = CodePoint(character);
            if (code >= 'A' && code <= 'Z')
                lowered[0] = static_cast<char>(code + 32);
            else if (code >= 0xC0 && code <= 0xDE && code != 0xD7) // Latin-1's capitals: same byte layout
                lowered = std::string{static_cast<char>(0xC3), static_cast<char>(0x80 | ((code + 32) & 0x3F))};
        }
        title += lowered;
        first = false;
    });
    return title;
}

std::string ErrorBoxShownText(std::string_view message)
{
    return ErrorBoxDisplayText(ErrorBoxText(message));
}
