#include "chord_word.h"
#include "song_analysis.h"
#include "word_starts.h"
#include "work_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace fw {
namespace {

constexpr std::string_view kScanSentinel = " #END# ";

bool IsBassCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'G') || c == '#' || c == 'b';
}

// The chord's name: the word with every "min" replaced by "m" (words hold no blanks to trim).
// Overwrites `text` with `value`. A rescan writes each record over the one of the previous scan,
// which most often held a name of the same length: then the bytes are simply copied over.
void AssignText(std::string& text, std::string_view value)
{
    if (text.size() == value.size())
        std::memcpy(text.data(), value.data(), value.size());
    else
        text.assign(value);
}

void AssignChordName(std::string& name, std::string_view word)
{
    std::size_t at = word.find("min");
    if (at == std::string_view::npos) {
        AssignText(name, word);
        return;
    }
    name.clear();
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = word.find("min", from)) {
        name.append(word.substr(from, at - from)).push_back('m');
        from = at + 3;
    }
    name.append(word.substr(from));
}

// Everything but the chord records, which the scan overwrites.
void ResetAllButChords(SongAnalysis& analysis)
{
    analysis.chordsUsed.clear();
    analysis.cellCounts.fill(0);
    analysis.tempo = kDefaultTempo;
    analysis.chordLength = kDefaultChordLength;
    analysis.capo = kDefaultCapo;
    analysis.strumPatterns.clear();
    analysis.pickPatterns.clear();
    analysis.strumUses.clear();
    analysis.pickUses.clear();
    analysis.chordCursor = -1;
}

// The distinct chord names of a song, compared without regard to case. Chord names are short, so
// most are packed into two machine words and kept in a small open-addressed table.
class ChordNameSet
{
public:
    // True when no name equal to `name` without regard to case was inserted before.
    bool Insert(std::string_view name)
    {
        if (name.size() > 15)
            return m_long.insert(Folded(name)).second;
        Key key{};
        char bytes[16] = {};
        for (std::size_t i = 0; i < name.size(); ++i)
            bytes[i] = FoldCase(name[i]);
        bytes[15] = static_cast<char>(name.size());
        std::memcpy(key.words, bytes, sizeof bytes);
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        if (!Place(key))
            return false;
        ++m_count;
        return true;
    }

private:
    struct Key
    {
        std::uint64_t words[2];
        bool operator==(const Key& other) const
        {
            return words[0] == other.words[0] && words[1] == other.words[1];
        }
    };
    struct Slot
    {
        Key key;
        bool used;
    };

    static char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

    static std::string Folded(std::string_view name)
    {
        std::string folded(name);
        for (char& c : folded)
            c = FoldCase(c);
        return folded;
    }

    static std::size_t Hash(const Key& key)
    {
        std::uint64_t h = key.words[0] * 0x9E3779B97F4A7C15ull ^ key.words[1] * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    // Returns false when the key was already there.
    bool Place(const Key& key)
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            if (!m_slots[i].used) {
                m_slots[i] = Slot{key, true};
                return true;
            }
            if (m_slots[i].key == key)
                return false;
        }
    }

    void Grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.used)
                Place(slot.key);
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    std::unordered_set<std::string> m_long;
};

class SongScanner
{
public:
    SongScanner(std::string_view text, SongAnalysis& result)
        : m_text(text), m_work(text, kScanSentinel), m_table(LookupTable::Normal()),
          m_starts(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   detail::StartSet{m_table.FirstRootLetter(), true, false}),
          m_result(result)
    {
        ResetAllButChords(m_result);
    }

    void Run()
    {
        const std::size_t size = m_work.TextSize();
        const auto* text = reinterpret_cast<const unsigned char*>(m_text.data());
        std::size_t p = 0;
        // True when p begins a word although the byte before it does not end one (after a bass
        // note or a run of marks, the next word begins right there).
        bool forced = false;
        // Words that begin in the sentinel are never chords or directives, so the scan may end
        // with the text.
        while (p < size) {
            const std::size_t start = forced ? p : m_starts.Next(p);
            if (start >= size)
                break;
            // A word that is neither directive nor chord ends at its ending character, and the
            // next word begins after it: looking on from the word's second byte finds it.
            const std::size_t next = HandleWord(start);
            p = next == kPlainWord ? start + 1 : next;
            forced = next != kPlainWord && p < size && !IsWordEnd(text[p - 1]);
        }
        m_result.chords.resize(m_chordCount);
    }

private:
    static constexpr std::size_t kPlainWord = ~std::size_t{0};

    // Handles the word that begins at `start` and returns where the next word begins, or
    // kPlainWord for a word that is neither directive nor chord. Most words are told apart by
    // their first bytes alone; only directives and chords need their end.
    std::size_t HandleWord(std::size_t start)
    {
        const unsigned char* w = m_work.Window(start);
        std::size_t next = kPlainWord;
        if (detail::StartsDirective(w) && MayBeDirective(w)) {
            const std::size_t end = m_work.FindWordEnd(start);
            next = ReadDirective(m_work.Slice(start, end), start, end);
            w = m_work.Window(start);
        }
        if (m_table.CanStartRoot(w[0])) {
            const detail::RootMatch root = detail::MatchRoot(w, m_table);
            if (root.cell >= 0) {
                const std::size_t end = m_work.FindWordEnd(start + root.length);
                next = AddChord(m_work.Slice(start, end), start, end, root.cell);
            }
        }
        return next;
    }

    // False when the first four bytes begin none of the directive names, whatever their case.
    static bool MayBeDirective(const unsigned char* w)
    {
        std::uint32_t folded = 0;
        for (int i = 0; i < 4; ++i)
            folded |= static_cast<std::uint32_t>(w[i] >= 'a' && w[i] <= 'z' ? w[i] - 32 : w[i]) << (8 * i);
        constexpr auto pack = [](const char(&name)[5]) {
            return static_cast<std::uint32_t>(name[0]) | static_cast<std::uint32_t>(name[1]) << 8 |
                   static_cast<std::uint32_t>(name[2]) << 16 | static_cast<std::uint32_t>(name[3]) << 24;
        };
        return folded == pack("TEMP") || folded == pack("CAPO") || folded == pack("CHOR") ||
               folded == pack("STRU") || folded == pack("PICK");
    }

    std::size_t ReadDirective(std::string_view word, std::size_t start, std::size_t end)
    {
        const Directive directive = DirectiveOfWord(word);
        if (directive == Directive::None)
            return end + 1;
        const std::size_t last = m_work.Last();
        std::size_t q = end;
        bool colon = false;
        while (q != last && (m_work[q] == ' ' || m_work[q] == ':')) {
            colon = colon || m_work[q] == ':';
            ++q;
        }
        if (!colon) {
            if (directive == Directive::Strum)
                m_result.strumUses.push_back({std::string(word.substr(5)), start});
            else if (directive == Directive::Pick)
                m_result.pickUses.push_back({std::string(word.substr(4)), start});
            return end + 1;
        }
        std::size_t valueEnd = q;
        while (m_work[valueEnd] > 0x20 && m_work[valueEnd] < 0x80)
            ++valueEnd;
        // A directive at the very end of a song ("Capo:") has an empty value: the sentinel that
        // follows the text is not part of the song.
        const std::size_t textEnd = m_work.TextSize();
        std::string value(m_work.Slice(std::min(q, textEnd), std::min(valueEnd, textEnd)));
        switch (directive) {
        case Directive::Tempo:
            m_result.tempo = LeadingInteger(value);
            break;
        case Directive::ChordLength:
            m_result.chordLength = LeadingInteger(value);
            break;
        case Directive::Capo:
            m_result.capo = std::move(value);
            break;
        case Directive::Strum:
            m_result.strumPatterns[std::string(word.substr(5))] = std::move(value);
            break;
        case Directive::Pick:
            m_result.pickPatterns[std::string(word.substr(4))] = std::move(value);
            break;
        case Directive::None:
            break;
        }
        return valueEnd;
    }

    std::size_t AddChord(std::string_view word, std::size_t start, std::size_t end, int cell)
    {
        // The records of the previous scan are overwritten in place, keeping their storage.
        if (m_chordCount == m_result.chords.size())
            m_result.chords.emplace_back();
        ChordRecord& chord = m_result.chords[m_chordCount++];
        AssignChordName(chord.name, word);
        chord.bass.clear();
        chord.duration = 1;
        chord.start = start;
        chord.end = end;
        chord.root = PitchClassOfCell(cell);
        chord.minor = IsMinorCell(cell);
        ++m_result.cellCounts[cell];

        std::size_t mark = end;
        if (m_work[end] == '/' && end != m_work.Last()) {
            std::size_t bassEnd = end + 1;
            while (IsBassCharacter(m_work[bassEnd]))
                ++bassEnd;
            if (bassEnd > end + 1) {
                AssignText(chord.bass, m_work.Slice(end + 1, bassEnd)); // the sentinel begins with a blank
                chord.end = bassEnd;
                mark = bassEnd;
            }
        }
        std::size_t next = mark == end ? end + 1 : mark;
        const unsigned char markCharacter = m_work[mark];
        if (markCharacter == '.' || markCharacter == '/') {
            std::size_t runEnd = mark;
            while (m_work[runEnd] == markCharacter)
                ++runEnd;
            const std::size_t run = runEnd - mark;
            chord.duration =
                run >= static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(run) + 1;
            next = runEnd;
        }
        if (m_names.Insert(chord.name))
            m_result.chordsUsed.push_back(chord.name);
        return next;
    }

    std::string_view m_text;
    detail::WorkText m_work;
    const LookupTable& m_table;
    detail::StartFinder m_starts;
    SongAnalysis& m_result;
    std::size_t m_chordCount = 0;
    ChordNameSet m_names;
};

} // namespace

void ScanSong(std::string_view text, SongAnalysis& analysis)
{
    SongScanner(text, analysis).Run();
}

SongAnalysis ScanSong(std::string_view text)
{
    SongAnalysis analysis;
    ScanSong(text, analysis);
    return analysis;
}

} // namespace fw
