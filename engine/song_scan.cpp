#include "block_text.h"
#include "chord_word.h"
#include "song_analysis.h"
#include "song_title.h"
#include "text_blocks_vector.h"
#include "text_path.h"
#include "tuning.h"
#include "work_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace fw {
namespace {

constexpr std::string_view kScanSentinel = " #END# ";

constexpr bool IsBassCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'G') || c == '#' || c == 'b';
}

constexpr std::array<bool, 256> MakeBassCharacters()
{
    std::array<bool, 256> bass{};
    for (int c = 0; c < 256; ++c)
        bass[static_cast<std::size_t>(c)] = IsBassCharacter(static_cast<unsigned char>(c));
    return bass;
}
constexpr std::array<bool, 256> kBassCharacters = MakeBassCharacters();

// The eight bytes at p as a number whose lowest byte is p[0].
std::uint64_t LoadLittle64(const unsigned char* p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

// 0x80 in every byte of x that is zero, 0 in the others.
std::uint64_t ZeroBytes(std::uint64_t x)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// True when the first `size` (up to 7) of the eight bytes at w hold "min".
FW_HOT_INLINE bool ContainsMin(const unsigned char* w, std::size_t size)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t x = LoadLittle64(w);
    const std::uint64_t hits = ZeroBytes(x ^ (kOnes * 'm')) & (ZeroBytes(x ^ (kOnes * 'i')) >> 8) &
                               (ZeroBytes(x ^ (kOnes * 'n')) >> 16);
    // A "min" that begins at k lies within the word when k + 3 <= size: in the first size - 2
    // bytes, none when the word is shorter than three.
    const std::uint64_t word = ~std::uint64_t{0} >> (63 - 8 * std::min<std::size_t>(size, 7)) >> 1;
    return (hits & word >> 16) != 0;
}

// The chord's name: the word with every "min" replaced by "m" (words hold no blanks to trim).
void AssignChordName(ChordText& name, std::string_view word)
{
    std::size_t at = word.find("min");
    if (at == std::string_view::npos) {
        name = word;
        return;
    }
    std::string replaced;
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = word.find("min", from)) {
        replaced.append(word.substr(from, at - from)).push_back('m');
        from = at + 3;
    }
    replaced.append(word.substr(from));
    name = replaced;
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
    analysis.tuning.clear();
    analysis.capoValue.reset();
    analysis.chordCursor = -1;
}

// The distinct chord names of a song, compared without regard to case. A name of up to seven
// bytes is held in place by its record, as one number that is folded to lower case a machine
// word at a time and kept in a small open-addressed table; longer names go to a set of strings.
class ChordNameSet
{
public:
    ChordNameSet() : m_slots(64) {}

    // True when no name equal to `name` without regard to case was inserted before.
    FW_HOT_INLINE bool Insert(const ChordText& name)
    {
        const std::uint64_t bits = name.InlineBits();
        if (bits == 0)
            return m_long.insert(Folded(name.View())).second;
        // Songs repeat their chords, spelled the same way each time: a small table of the names
        // seen, as written, answers most of them at once.
        std::uint64_t& seen = m_seen[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 56)];
        if (seen == bits)
            return false;
        seen = bits;
        const std::uint64_t key = FoldCase(bits);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Slot(key, mask);; i = (i + 1) & mask) {
            if (m_slots[i] == key)
                return false;
            if (m_slots[i] == 0)
                return Add(key, i);
        }
    }

private:
    // Bytes of A to Z get the lower-case bit; a held name has no byte of 0x80 or above, so no
    // sum carries into the next byte.
    static std::uint64_t FoldCase(std::uint64_t bits)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        const std::uint64_t fromA = bits + kOnes * (0x80 - 'A');
        const std::uint64_t pastZ = bits + kOnes * (0x80 - 'Z' - 1);
        return bits | ((fromA & ~pastZ & (kOnes * 0x80)) >> 2);
    }

    static std::string Folded(std::string_view name)
    {
        std::string folded(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return folded;
    }

    // A held name's number is odd, so 0 marks a free slot.
    static std::size_t Slot(std::uint64_t key, std::size_t mask)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    }

    [[gnu::noinline]] bool Add(std::uint64_t key, std::size_t slot)
    {
        m_slots[slot] = key;
        if (++m_count * 2 > m_slots.size()) {
            std::vector<std::uint64_t> old(m_slots.size() * 2);
            old.swap(m_slots);
            const std::size_t mask = m_slots.size() - 1;
            for (std::uint64_t k : old) {
                if (k == 0)
                    continue;
                std::size_t i = Slot(k, mask);
                while (m_slots[i] != 0)
                    i = (i + 1) & mask;
                m_slots[i] = k;
            }
        }
        return true;
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
    std::array<std::uint64_t, 256> m_seen{};
    std::unordered_set<std::string> m_long;
};

constexpr std::array<int, kCellCount> MakeCellRoots()
{
    std::array<int, kCellCount> roots{};
    for (int cell = 0; cell < kCellCount; ++cell)
        roots[static_cast<std::size_t>(cell)] = cell % 12;
    return roots;
}
constexpr std::array<int, kCellCount> kCellRoots = MakeCellRoots();

class SongScanner
{
public:
    SongScanner(std::string_view text, SongAnalysis& result, const ChordBatches* batches = nullptr)
        : m_work(text, kScanSentinel), m_blocks(text, kScanSentinel), m_table(LookupTable::Normal()),
          m_result(result), m_batches(batches)
    {
        ResetAllButChords(m_result);
    }

    void Run()
    {
        if (CurrentTextPath() == TextPath::Vector)
            RunVectorBlocks();
        else
            RunBlocks<&detail::ClassifyScanPortable>();
        if (m_batches != nullptr) {
            HandOverBatch();
            m_result.chords.clear();
        } else {
            m_result.chords.resize(m_chordCount);
        }
    }

private:
    static constexpr std::size_t kPlainWord = ~std::size_t{0};
    static constexpr std::size_t kBatchSize = 4096;
    static constexpr std::size_t kGrowth = 4096;
    static constexpr std::size_t kBlock = detail::kBlockSize;

    // The words worth a look begin with a root letter or a directive's first two letters: the
    // classifier finds them 64 bytes at a time, with the word ends, and every other word is
    // skipped without a look. Words that begin in the sentinel are never chords or directives,
    // so the scan ends with the text.
    //
    // The loop keeps its place in the chord list in locals: the records' offsets have the type of
    // the scanner's counters, so a count kept in the scanner would be read anew after every store.
    // The loop compiled for AVX2, with the vector classifier inlined into it.
    FW_AVX2 void RunVectorBlocks() { RunBlocks<&detail::ClassifyScanVector>(); }

    template <detail::ScanBits (*Classify)(const unsigned char*, unsigned char)>
    FW_HOT_INLINE void RunBlocks()
    {
        const std::size_t size = m_work.TextSize();
        const unsigned char first = m_table.FirstRootLetter();
        std::size_t p = 0;       // no word of interest begins before p
        std::uint64_t carry = 1; // whether the byte before the block ends a word
        Records records = HeldRecords();
        detail::ScanBits block = Classify(m_blocks.At(0), first);
        for (std::size_t base = 0; base < size; base += kBlock) {
            const detail::ScanBits next = Classify(m_blocks.At(base + kBlock), first);
            // Every position of a block reads its read-ahead from the same place.
            const unsigned char* const text = m_blocks.At(base);
            const std::uint64_t wordStarts =
                ~block.ends & (block.ends << 1 | carry) & detail::BitsBefore(size, base);
            carry = block.ends >> 63;
            const std::uint64_t directives = wordStarts & block.directives;
            std::uint64_t candidates =
                wordStarts & (detail::RootStarts(block, next) | block.directives) & detail::BitsFrom(p, base);
            while (candidates != 0) {
                const unsigned offset = static_cast<unsigned>(__builtin_ctzll(candidates));
                const std::size_t i = base + offset;
                const unsigned char* const w = text + offset;
                std::size_t after;
                if ((((directives >> offset) & 1) != 0) & MayBeDirective(w)) {
                    // A directive word is never a chord: its second letter is no accidental, m or stop.
                    KeepRecords(records);
                    after = HandleForcedWords(HandleAnyWord(i));
                    records = HeldRecords();
                } else {
                    const std::uint64_t ends = detail::BitsAt(block.ends, next.ends, offset);
                    const detail::RootMatch root = detail::MatchRootBits(LoadLittle64(w), ends, m_table);
                    if (root.cell < 0) {
                        candidates &= candidates - 1;
                        continue;
                    }
                    after = AddChord(i, w, ends, root, records);
                }
                p = after;
                candidates &= detail::BitsFrom(p, base);
            }
            block = next;
            if (p >= base + 2 * kBlock) {
                // A long value or run of marks: go on with the block that holds p.
                const std::size_t target = p & ~(kBlock - 1);
                if (target >= size)
                    break;
                block = Classify(m_blocks.At(target), first);
                carry = IsWordEnd(m_work[target - 1]) ? 1 : 0;
                base = target - kBlock;
            }
        }
        KeepRecords(records);
    }

    // The records from the next one to write to the end of those the list holds.
    struct Records
    {
        ChordRecord* next;
        ChordRecord* end;
    };

    Records HeldRecords()
    {
        ChordRecord* const begin = m_result.chords.data();
        return {begin + m_chordCount, begin + m_result.chords.size()};
    }

    void KeepRecords(Records records)
    {
        m_chordCount = static_cast<std::size_t>(records.next - m_result.chords.data());
    }

    // Where the next word begins after a chord's bass note, whose last byte does not end a word,
    // the word-start masks do not see it: such words are handled here, one after another.
    std::size_t HandleForcedWords(std::size_t p)
    {
        while (p < m_work.TextSize() && !IsWordEnd(m_work[p - 1])) {
            const std::size_t after = HandleAnyWord(p);
            if (after == kPlainWord)
                break;
            p = after;
        }
        return p;
    }

    // False when the first four bytes begin none of the directive names, whatever their case.
    // The names are letters, so setting the lower-case bit of every byte folds exactly them.
    FW_HOT_INLINE static bool MayBeDirective(const unsigned char* w)
    {
        constexpr auto pack = [](const char(&name)[5]) {
            return static_cast<std::uint64_t>(name[0]) | static_cast<std::uint64_t>(name[1]) << 8 |
                   static_cast<std::uint64_t>(name[2]) << 16 | static_cast<std::uint64_t>(name[3]) << 24;
        };
        constexpr std::uint64_t kTemp = pack("temp"), kCapo = pack("capo"), kChor = pack("chor"),
                                kStru = pack("stru"), kPick = pack("pick"), kTuni = pack("tuni");
        const std::uint64_t folded = (LoadLittle64(w) | 0x20202020) & 0xFFFFFFFF;
        return (folded == kTemp) | (folded == kCapo) | (folded == kChor) | (folded == kStru) |
               (folded == kPick) | (folded == kTuni);
    }

    // A chord that begins at i, where `ends` holds the word ends from i on: its word, bass note
    // and marks are read from the block text when they fit in its read-ahead and its texts are
    // short, as they nearly always are.
    FW_HOT_INLINE std::size_t AddChord(std::size_t i, const unsigned char* w, std::uint64_t ends,
                                       detail::RootMatch root, Records& records)
    {
        constexpr std::size_t kShort = ChordText::kInlineCapacity;
        constexpr std::size_t kLimit = detail::BlockText::kReadAhead - 8;
        const std::size_t length = static_cast<std::size_t>(__builtin_ctzll(ends | std::uint64_t{1} << 63));
        std::size_t bass = 0;
        std::size_t run = 0;
        const bool min = ContainsMin(w, length);
        bool slow = (length > kShort) | min;
        if (w[length] == '/')
            while (kBassCharacters[w[length + 1 + bass]] & !slow)
                slow = ++bass > kShort;
        const std::size_t mark = bass > 0 ? length + 1 + bass : length;
        const unsigned char markCharacter = w[mark];
        if (markCharacter == '.' || markCharacter == '/')
            while ((w[mark + run] == markCharacter) & !slow)
                slow = ++run + mark >= kLimit;
        if (slow || records.next == records.end) {
            KeepRecords(records);
            const std::size_t after = HandleForcedWords(AddChordSlowly(i, root));
            records = HeldRecords();
            return after;
        }

        ChordRecord& chord = *records.next++;
        chord.name.AssignShort(w, length);
        if (bass > 0)
            chord.bass.AssignShort(w + length + 1, bass);
        else
            chord.bass.Clear();
        chord.start = i;
        chord.end = i + (bass > 0 ? mark : length);
        chord.root = kCellRoots[static_cast<std::size_t>(root.cell)];
        chord.minor = root.cell >= kFirstMinorCell;
        chord.duration = static_cast<int>(run) + 1;
        ++m_result.cellCounts[static_cast<std::size_t>(root.cell)];
        if (m_names.Insert(chord.name))
            m_result.chordsUsed.emplace_back(chord.name.View());
        if (run > 0)
            return i + mark + run;
        if (bass == 0)
            return i + length + 1;
        // The word after a bass note begins with no bass character, so it is never a chord.
        if (!MayBeDirective(w + mark))
            return i + mark;
        KeepRecords(records);
        const std::size_t after = HandleForcedWords(i + mark);
        records = HeldRecords();
        return after;
    }

    // The record for the next chord, off the quick path. A rescan overwrites the records of the
    // previous scan in place; a fresh scan grows the list towards the count the text read so
    // far promises, so a songbook's list is moved once or twice rather than at every doubling.
    ChordRecord& NextRecord(std::size_t at)
    {
        ChordList& chords = m_result.chords;
        if (m_batches != nullptr) {
            // The same few thousand records, handed over and written again.
            if (m_chordCount == kBatchSize)
                HandOverBatch();
            if (chords.size() < kBatchSize)
                chords.resize(kBatchSize);
            return chords[m_chordCount++];
        }
        if (m_chordCount == chords.size()) {
            if (chords.size() == chords.capacity()) {
                std::size_t want = std::max<std::size_t>(64, chords.size() * 2);
                constexpr std::size_t kEnoughText = 1 << 16;
                if (at >= kEnoughText) {
                    const double perByte = static_cast<double>(m_chordCount) / static_cast<double>(at);
                    const auto expected = static_cast<std::size_t>(
                        perByte * static_cast<double>(m_work.TextSize()) * 1.05 + 64);
                    want = std::max(expected, chords.size() + chords.size() / 4 + 64);
                }
                // A block kept from an earlier list is taken whole when this text could fill it
                // (a chord takes two bytes at least): the list then grows from the start in pages
                // it has, rather than through blocks of its own that the heap would map afresh.
                const std::size_t kept = detail::RecordStorage::KeptBytes() / sizeof(ChordRecord);
                if (kept > want && kept <= m_work.TextSize() / 2)
                    want = kept;
                chords.reserve(want);
            }
            // The records are made a few thousand at a time, just ahead of the scan: made all at
            // once, a large list would go through memory twice, once made and once written.
            chords.resize(std::min(chords.capacity(), chords.size() + kGrowth));
        }
        return chords[m_chordCount++];
    }

    // Any word at `start`, with the bounds-tested reads of the work text: the directives, the
    // words after a bass note, and the chords too long for the quick path.
    std::size_t HandleAnyWord(std::size_t start)
    {
        const unsigned char* w = m_work.Window(start);
        std::size_t next = kPlainWord;
        if (MayBeDirective(w)) {
            const std::size_t end = m_work.FindWordEnd(start);
            next = ReadDirective(m_work.Slice(start, end), start, end);
            w = m_work.Window(start);
        }
        if (m_table.CanStartRoot(w[0])) {
            const detail::RootMatch root = detail::MatchRoot(w, m_table);
            if (root.cell >= 0)
                next = AddChordSlowly(start, root);
        }
        return next;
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
        // A tuning's value goes on over the note names or name words that follow on its line.
        if (directive == Directive::Tuning && q < textEnd)
            valueEnd = q + TuningValueLength(m_work.Slice(q, textEnd));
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
            m_result.capoValue = TextSpan{std::min(q, textEnd), std::min(valueEnd, textEnd)};
            break;
        case Directive::Tuning:
            m_result.tuning = std::move(value);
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

    void HandOverBatch()
    {
        if (m_chordCount > 0)
            (*m_batches)(std::span<const ChordRecord>(m_result.chords.data(), m_chordCount));
        m_chordCount = 0;
    }

    std::size_t AddChordSlowly(std::size_t start, detail::RootMatch root)
    {
        const std::size_t end = m_work.FindWordEnd(start + root.length);
        ChordRecord& chord = NextRecord(start);
        AssignChordName(chord.name, m_work.Slice(start, end));
        chord.bass.Clear();
        chord.duration = 1;
        chord.start = start;
        chord.end = end;
        chord.root = PitchClassOfCell(root.cell);
        chord.minor = IsMinorCell(root.cell);
        ++m_result.cellCounts[static_cast<std::size_t>(root.cell)];

        std::size_t mark = end;
        if (m_work[end] == '/' && end != m_work.Last()) {
            std::size_t bassEnd = end + 1;
            while (IsBassCharacter(m_work[bassEnd]))
                ++bassEnd;
            if (bassEnd > end + 1) {
                chord.bass = m_work.Slice(end + 1, bassEnd); // the sentinel begins with a blank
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
            m_result.chordsUsed.emplace_back(chord.name.View());
        return next;
    }

    detail::WorkText m_work;
    detail::BlockText m_blocks;
    const LookupTable& m_table;
    SongAnalysis& m_result;
    const ChordBatches* m_batches;
    std::size_t m_chordCount = 0;
    ChordNameSet m_names;
};

} // namespace

void ScanSong(std::string_view text, SongAnalysis& analysis)
{
    SongScanner(text, analysis).Run();
    analysis.title = ReadSongTitle(text);
}

void ScanSong(std::string_view text, SongAnalysis& analysis, const ChordBatches& chords)
{
    SongScanner(text, analysis, &chords).Run();
    analysis.title = ReadSongTitle(text);
}

SongAnalysis ScanSong(std::string_view text)
{
    SongAnalysis analysis;
    ScanSong(text, analysis);
    return analysis;
}

} // namespace fw
