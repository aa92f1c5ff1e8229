#include "tuning.h"

#include "vocabulary.h"

#include <algorithm>

namespace fw {
namespace {

constexpr BuiltInTuning kBuiltIn[] = {
    {"Standard", "E A D G B E"},        {"Drop D", "D A D G B E"},  {"Half step down", "Eb Ab Db Gb Bb Eb"},
    {"Whole step down", "D G C F A D"}, {"DADGAD", "D A D G A D"},  {"Open G", "D G D G B D"},
    {"Open D", "D A D F# A D"},         {"Open E", "E B E G# B E"}, {"Open C", "C G C G C E"},
};

// Standard tuning's low E, which the lowest string of every tuning is taken nearest to.
constexpr int kStandardLowE = 4;

// The longest built-in name counted in words ("Half step down", "Whole step down").
constexpr int kMostNameWords = 3;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A byte that ends the value of a directive: 0x20 or below, or 0x80 or above.
bool EndsValue(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b >= 0x80;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name as names are compared: lower case, without blanks, hyphens and underscores.
std::string Folded(std::string_view name)
{
    std::string folded;
    for (char c : name)
        if (!IsBlank(c) && c != '-' && c != '_')
            folded += LowerAscii(c);
    return folded;
}

const BuiltInTuning* BuiltInNamed(std::string_view name)
{
    const std::string folded = Folded(name);
    if (folded.empty())
        return nullptr;
    for (const BuiltInTuning& tuning : kBuiltIn)
        if (Folded(tuning.name) == folded)
            return &tuning;
    return nullptr;
}

// The length of the note name at the start of `text` (1 or 2), or 0 when none starts there.
std::size_t NoteLength(std::string_view text)
{
    if (text.empty() || LowerAscii(text[0]) < 'a' || LowerAscii(text[0]) > 'g')
        return 0;
    return text.size() > 1 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
}

// The six notes of a text of names apart ("D A D F# A D"), or none.
std::optional<std::array<std::string, kTuningStringCount>> NotesApart(std::string_view text)
{
    std::array<std::string, kTuningStringCount> notes;
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        if (count == kTuningStringCount || NoteLength(word) != word.size())
            return std::nullopt;
        notes[count++] = std::string(word);
        i = end;
    }
    if (count != kTuningStringCount)
        return std::nullopt;
    return notes;
}

// The six notes of a text of names written together with capital letters ("DADF#AD"), or none.
std::optional<std::array<std::string, kTuningStringCount>> NotesTogether(std::string_view text)
{
    std::array<std::string, kTuningStringCount> notes;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] < 'A' || text[i] > 'G' || count == kTuningStringCount)
            return std::nullopt;
        const std::size_t length = NoteLength(text.substr(i));
        notes[count++] = std::string(text.substr(i, length));
        i += length;
    }
    if (count != kTuningStringCount)
        return std::nullopt;
    return notes;
}

Tuning TuningOf(std::string name, const std::array<std::string, kTuningStringCount>& notes)
{
    Tuning tuning;
    tuning.name = std::move(name);
    for (int k = 0; k < kTuningStringCount; ++k)
        tuning.pitchClasses[k] = *NotePitchClass(notes[k]);
    tuning.openPitches = OpenPitches(tuning.pitchClasses);
    return tuning;
}

// Notes one blank apart, each with a capital letter: "d a d f# a d" is shown as D A D F# A D.
std::string NotesName(std::array<std::string, kTuningStringCount> notes)
{
    std::string name;
    for (std::string& note : notes) {
        if (!name.empty())
            name += ' ';
        if (note[0] >= 'a' && note[0] <= 'g')
            note[0] = static_cast<char>(note[0] - 'a' + 'A');
        name += note;
    }
    return name;
}

bool StartsWithTuningWord(std::string_view word)
{
    constexpr std::string_view kName = "tuning";
    if (word.size() < kName.size())
        return false;
    for (std::size_t i = 0; i < kName.size(); ++i)
        if (LowerAscii(word[i]) != kName[i])
            return false;
    return true;
}

} // namespace

std::span<const BuiltInTuning> BuiltInTunings()
{
    return kBuiltIn;
}

const Tuning& StandardTuning()
{
    static const Tuning standard = *ParseTuning(kBuiltIn[0].name);
    return standard;
}

std::optional<int> NotePitchClass(std::string_view name)
{
    if (name.empty() || NoteLength(name) != name.size())
        return std::nullopt;
    // C D E F G A B from A on.
    constexpr int kLetterPitchClasses[] = {9, 11, 0, 2, 4, 5, 7};
    int pitchClass = kLetterPitchClasses[LowerAscii(name[0]) - 'a'];
    if (name.size() == 2)
        pitchClass += name[1] == '#' ? 1 : -1;
    return (pitchClass + 12) % 12;
}

std::array<int, kTuningStringCount> OpenPitches(const std::array<int, kTuningStringCount>& pitchClasses)
{
    std::array<int, kTuningStringCount> pitches{};
    // Of the two pitches of the note around low E, the one above wins only when it is nearer.
    const int below = kStandardLowE - (kStandardLowE - pitchClasses[0] + 12) % 12;
    pitches[0] = below + 12 - kStandardLowE < kStandardLowE - below ? below + 12 : below;
    for (int k = 1; k < kTuningStringCount; ++k) {
        const int step = (pitchClasses[k] - pitches[k - 1] % 12 + 24) % 12;
        pitches[k] = pitches[k - 1] + (step == 0 ? 12 : step);
    }
    return pitches;
}

std::optional<Tuning> ParseTuning(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (const BuiltInTuning* builtIn = BuiltInNamed(text))
        return TuningOf(std::string(builtIn->name), *NotesApart(builtIn->notes));
    auto notes = NotesApart(text);
    if (!notes)
        notes = NotesTogether(text);
    if (!notes)
        return std::nullopt;
    // The notes of a built-in tuning, however spelled, are that tuning.
    Tuning tuning = TuningOf(NotesName(*notes), *notes);
    for (const BuiltInTuning& builtIn : kBuiltIn) {
        Tuning named = TuningOf(std::string(builtIn.name), *NotesApart(builtIn.notes));
        if (named.pitchClasses == tuning.pitchClasses)
            return named;
    }
    return tuning;
}

Tuning TuningOfSong(std::string_view songTuning, const Tuning& chosen)
{
    if (auto tuning = ParseTuning(songTuning))
        return *std::move(tuning);
    return chosen;
}

std::size_t TuningValueLength(std::string_view rest)
{
    // Words as the song scan cuts them, one after another with blanks between them: the end of
    // each, up to `most` of them. Their first character ends no word.
    const auto wordEnds = [rest](std::size_t most) {
        std::vector<std::size_t> ends;
        for (std::size_t at = 0; ends.size() < most;) {
            if (!ends.empty()) {
                if (at == rest.size() || !IsBlank(rest[at]))
                    break;
                while (at < rest.size() && IsBlank(rest[at]))
                    ++at;
            }
            std::size_t end = at;
            while (end < rest.size() && !IsWordEnd(static_cast<unsigned char>(rest[end])))
                ++end;
            if (end == at)
                break;
            ends.push_back(end);
            at = end;
        }
        return ends;
    };

    // Six note names, or the words of a built-in name, the longest first.
    const std::vector<std::size_t> ends = wordEnds(kTuningStringCount);
    if (ends.size() == kTuningStringCount && NotesApart(rest.substr(0, ends.back())))
        return ends.back();
    for (std::size_t n = std::min<std::size_t>(ends.size(), kMostNameWords); n > 0; --n)
        if (BuiltInNamed(rest.substr(0, ends[n - 1])) != nullptr)
            return ends[n - 1];
    // Any other value, as for every directive.
    std::size_t end = 0;
    while (end < rest.size() && !EndsValue(rest[end]))
        ++end;
    return end;
}

std::vector<TextSpan> TuningValueSpans(std::string_view text)
{
    std::vector<TextSpan> spans;
    std::size_t keptUpTo = 0;
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
         colon = text.find(':', colon + 1)) {
        if (colon < keptUpTo)
            continue;
        // The word before the blanks and colons that hold this one.
        std::size_t wordEnd = colon;
        while (wordEnd > 0 && (text[wordEnd - 1] == ' ' || text[wordEnd - 1] == ':'))
            --wordEnd;
        std::size_t wordStart = wordEnd;
        while (wordStart > 0 && !IsWordEnd(static_cast<unsigned char>(text[wordStart - 1])))
            --wordStart;
        if (wordStart < keptUpTo || !StartsWithTuningWord(text.substr(wordStart, wordEnd - wordStart)))
            continue;
        std::size_t value = colon;
        while (value < text.size() && (text[value] == ' ' || text[value] == ':'))
            ++value;
        const std::size_t length = TuningValueLength(text.substr(value));
        if (length == 0)
            continue;
        spans.push_back({value, value + length});
        keptUpTo = value + length;
        colon = keptUpTo - 1;
    }
    return spans;
}

} // namespace fw
