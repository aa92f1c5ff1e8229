/*
 * Recognises directive words, reads the number that begins a value, and writes directive lines
 * through the shared formats. It also finds which pattern use governs a chord by comparing offsets
 * in the song.
 */
#include "directives.h"

#include "text_format.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace fw {
namespace {

// Names must be in upper case, since the comparison raises only the letters of the word. The first
// match wins, so no name may be the beginning of a later one.
constexpr std::array<std::pair<std::string_view, Directive>, 6> kDirectiveNames{{
    {"TEMPO", Directive::Tempo},
    {"CAPO", Directive::Capo},
    {"CHORDLENGTH", Directive::ChordLength},
    {"STRUM", Directive::Strum},
    {"PICK", Directive::Pick},
    {"TUNING", Directive::Tuning},
}};

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view word, std::string_view name)
{
    if (word.size() < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (UpperAscii(word[i]) != name[i])
            return false;
    return true;
}

} // namespace

// Matches by beginning, so "StrumVerse" is Strum, but so is "strumming" in a lyric; callers must
// also look at what follows the word, as IsDirectiveLine does.
Directive DirectiveOfWord(std::string_view word)
{
    for (const auto& [name, directive] : kDirectiveNames)
        if (StartsWithNoCase(word, name))
            return directive;
    return Directive::None;
}

int LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // One past the largest int, which is the magnitude of the smallest. Capping at each digit
    // keeps a long run from overflowing: "99999999999" ends as 2147483647 and "-99999999999" as
    // -2147483648. Text without leading digits gives 0.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<int>(value);
}

std::string TempoLine(int tempo)
{
    return FormatText(kTempoLineFormat, {tempo});
}

std::string ChordLengthLine(int chordLength)
{
    return FormatText(kChordLengthLineFormat, {chordLength});
}

std::string StrumLine(std::string_view name, std::string_view pattern)
{
    return FormatText(kStrumLineFormat, {name, pattern});
}

std::string StrumUseLine(std::string_view name)
{
    return FormatText(kStrumUseLineFormat, {name});
}

std::string PickLine(std::string_view name, int row, std::string_view pattern)
{
    return FormatText(kPickLineFormat, {name, row, pattern});
}

std::string PickUseLine(std::string_view name)
{
    return FormatText(kPickUseLineFormat, {name});
}

std::string CapoLine(int capo)
{
    return FormatText(kCapoLineFormat, {capo});
}

std::string TuningLine(std::string_view tuning)
{
    return FormatText(kTuningLineFormat, {tuning});
}

const PatternUse* PatternUseInForce(const std::vector<PatternUse>& uses, std::size_t chordStart)
{
    if (uses.empty())
        return nullptr;
    std::size_t i = uses.size() - 1;
    // Needs the uses in ascending offset order. The search stops at the first use even when it
    // stands after the chord: with uses at 10 and 50, chords at 30 and at 5 both get the one at
    // 10.
    while (i > 0 && uses[i].offset > chordStart)
        --i;
    return &uses[i];
}

} // namespace fw
