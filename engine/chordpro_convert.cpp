#include "chordpro_convert.h"

#include "chord_word.h"
#include "chordpro_directive.h"
#include "directive_lines.h"
#include "directives.h"
#include "line_text.h"
#include "own_lines.h"
#include "song_title.h"
#include "vocabulary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace fw {
namespace {

// Columns are those of the song view's editor: a tab goes on to the next multiple of eight, and
// the bytes that continue a UTF-8 character take no column of their own.
constexpr int kTabWidth = 8;

// Section names that a label line may hold (compared without regard to case), and those of them
// that name a chorus.
constexpr std::array<std::string_view, 22> kSectionNames{
    "verse",     "chorus",       "refrain",    "bridge",      "intro", "outro",  "prechorus", "pre-chorus",
    "interlude", "instrumental", "solo",       "coda",        "tag",   "ending", "hook",      "break",
    "riff",      "breakdown",    "postchorus", "post-chorus", "vamp",  "middle"};
constexpr std::array<std::string_view, 2> kChorusNames{"chorus", "refrain"};
// The first letters of the section names.
constexpr std::string_view kSectionInitials = "vcrbiopstehm";
// What may follow a section name in a label ("Chorus 2", "Verse (x2)", "Intro *1").
constexpr std::string_view kLabelMarks = "xX*#.()+/-";
// What a tablature staff holds besides dashes and frets: bar lines, techniques (hammer-on, pull-
// off, bend, release, slide, vibrato), muted and harmonic notes, and strum marks.
constexpr std::string_view kTabMarks = "-|hpbrsvxX/\\~*=^().<>:+tTSPB";

// The ChordPro directives this conversion writes.
constexpr std::string_view kStartOfChorus = "{start_of_chorus: ";
constexpr std::string_view kShortStartOfChorus = "{soc: ";
constexpr std::string_view kEndOfChorus = "{end_of_chorus}";
constexpr std::string_view kShortEndOfChorus = "{eoc}";
constexpr std::string_view kBareStartOfChorus = "{soc}";
constexpr std::string_view kBareLongStartOfChorus = "{start_of_chorus}";
constexpr std::string_view kStartOfTab = "{start_of_tab}";
constexpr std::string_view kEndOfTab = "{end_of_tab}";
constexpr std::string_view kTitle = "{title: ";
constexpr std::string_view kShortTitle = "{t: ";
constexpr std::string_view kComment = "{comment: ";
constexpr std::string_view kShortComment = "{c: ";
constexpr std::string_view kTempo = "{tempo: ";
constexpr std::string_view kCapo = "{capo: ";

// What a chords-over-lyrics song reads back as where ChordPro names a section without a label.
constexpr std::string_view kChorusLabel = "[Chorus]";
constexpr std::string_view kPlainChorusLabel = "Chorus";
constexpr std::string_view kVerseLabel = "Verse";
constexpr std::string_view kBridgeLabel = "Bridge";

constexpr std::string_view kTempoPrefix = "Tempo : ";
constexpr std::string_view kTempoSuffix = " bpm";
constexpr std::string_view kCapoPrefix = "Capo : ";

struct Line
{
    std::string_view content; // without the line end
    std::string_view end;     // "\n", "\r\n", or empty for a last line without one
};

// The lines of `text`, into `lines` (whose storage is reused).
void SplitLines(std::string_view text, std::vector<Line>& lines)
{
    lines.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
        if (found == nullptr) {
            lines.push_back({text.substr(at), {}});
            break;
        }
        const std::size_t lineFeed = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const std::size_t contentEnd = lineFeed > at && text[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
        lines.push_back(
            {text.substr(at, contentEnd - at), text.substr(contentEnd, lineFeed + 1 - contentEnd)});
        at = lineFeed + 1;
    }
}

// The line after `at` (where a line begins), or nothing at the end of the text.
std::optional<Line> NextLine(std::string_view text, std::size_t& at)
{
    if (at >= text.size())
        return std::nullopt;
    const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
    if (found == nullptr) {
        const Line line{text.substr(at), {}};
        at = text.size();
        return line;
    }
    const std::size_t lineFeed = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    const std::size_t contentEnd = lineFeed > at && text[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
    const Line line{text.substr(at, contentEnd - at), text.substr(contentEnd, lineFeed + 1 - contentEnd)};
    at = lineFeed + 1;
    return line;
}

// The line end of a line put before a last line without one: the song's first, or a line feed.
std::string_view DefaultLineEnd(std::string_view text)
{
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos)
        return "\n";
    return lineFeed > 0 && text[lineFeed - 1] == '\r' ? text.substr(lineFeed - 1, 2)
                                                      : text.substr(lineFeed, 1);
}

// Blanks separate the words of a line; a carriage return within a line (which the song view
// never holds: it makes a line end of it) counts as one.
bool IsBlankLine(std::string_view line)
{
    for (char c : line)
        if (!IsLineBlank(c))
            return false;
    return true;
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int Advance(int column, char c)
{
    if (c == '\t')
        return (column / kTabWidth + 1) * kTabWidth;
    return IsContinuationByte(c) ? column : column + 1;
}

int Width(std::string_view text, int from = 0)
{
    int column = from;
    for (char c : text)
        column = Advance(column, c);
    return column;
}

// Whether every byte of a text is a column of its own and every blank a space: no tab, no
// carriage return, nothing beyond ASCII. Read eight bytes at a time, since every lyric line of a
// songbook is asked.
bool IsPlain(std::string_view text)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    // A byte of x ^ c is zero where x holds c; (y - 1) & ~y sets the high bit of such bytes (and
    // may of higher ones only after a zero byte, which fails the test anyway).
    const auto plain = [](const char* p) {
        std::uint64_t x;
        std::memcpy(&x, p, sizeof x);
        const std::uint64_t tabs = x ^ (kOnes * '\t');
        const std::uint64_t returns = x ^ (kOnes * '\r');
        return ((x | ((tabs - kOnes) & ~tabs) | ((returns - kOnes) & ~returns)) & kHigh) == 0;
    };
    if (text.size() < 8) {
        for (char c : text)
            if (c == '\t' || c == '\r' || static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }
    for (std::size_t i = 0; i + 8 <= text.size(); i += 8)
        if (!plain(text.data() + i))
            return false;
    // The last eight bytes, which may overlap those before.
    return plain(text.data() + text.size() - 8);
}

std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty() && IsLineBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool EqualsNoCase(std::string_view a, std::string_view lower)
{
    if (a.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != lower[i])
            return false;
    return true;
}

bool HasBrace(std::string_view text)
{
    for (char c : text)
        if (c == '{' || c == '}')
            return true;
    return false;
}

// Whether a piece of text (a token of a chord line, or what a bracket holds) begins with a chord:
// after any opening parentheses, a word whose root part names a note, as the transposition
// finds it.
bool BeginsWithChord(std::string_view piece)
{
    std::size_t start = 0;
    while (start < piece.size() && piece[start] == '(')
        ++start;
    // A root begins with a letter from A to G: most words are told at once.
    if (start == piece.size() || piece[start] < 'A' || piece[start] > 'G')
        return false;
    // The root test of the scan and the transposition, on the word's first bytes; what follows
    // the piece (a blank, a bracket, a line end) ends the word as the blank of the padding does.
    static const LookupTable& table = LookupTable::Normal();
    unsigned char word[8];
    const std::size_t length = std::min<std::size_t>(sizeof word, piece.size() - start);
    if (length == sizeof word) {
        std::memcpy(word, piece.data() + start, sizeof word);
    } else {
        std::memset(word, ' ', sizeof word);
        for (std::size_t k = 0; k < length; ++k)
            word[k] = static_cast<unsigned char>(piece[start + k]);
    }
    return detail::MatchRoot(word, table).cell >= 0;
}

// ---------------------------------------------------------------------------------------------
// Reading chords in brackets

struct Bracket
{
    std::size_t open = 0;  // the '['
    std::size_t close = 0; // the ']'
};

// The brackets of a line that hold a chord: no blank and no other bracket in them, and a chord
// at their start ([Am7], [D/F#], [G///]); [Intro], [x2] and [N.C.] hold none.
void FindChordBrackets(std::string_view line, std::vector<Bracket>& brackets)
{
    brackets.clear();
    for (std::size_t at = 0; at < line.size();) {
        const void* found = std::memchr(line.data() + at, '[', line.size() - at);
        if (found == nullptr)
            return;
        const std::size_t open = static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
        at = open + 1;
        std::size_t close = open + 1;
        while (close < line.size() && line[close] != ']' && line[close] != '[' && !IsLineBlank(line[close]))
            ++close;
        if (close == line.size() || line[close] != ']' || close == open + 1)
            continue;
        if (!BeginsWithChord(line.substr(open + 1, close - open - 1)))
            continue;
        brackets.push_back({open, close});
        at = close + 1;
    }
}

// Whether a line with chord brackets is a line of chords in place ("[G]   [D]", "| [G] . |"):
// each bracket stands alone between blanks, the line's ends and other brackets, and the text
// besides them holds no letter but the x of a repeat (x2) and nothing beyond ASCII.
bool IsLineOfChords(std::string_view line, const std::vector<Bracket>& brackets)
{
    // A label may stand before the chords ("Intro: [A] [D]").
    std::size_t from =
        TrimEnd(line.substr(0, brackets.front().open)).ends_with(':') ? brackets.front().open : 0;
    for (std::size_t k = 0; k < brackets.size(); ++k) {
        const Bracket& b = brackets[k];
        const bool alone = (b.open == 0 || IsLineBlank(line[b.open - 1]) ||
                            (k > 0 && brackets[k - 1].close + 1 == b.open)) &&
                           (b.close + 1 == line.size() || IsLineBlank(line[b.close + 1]) ||
                            (k + 1 < brackets.size() && brackets[k + 1].open == b.close + 1));
        if (!alone)
            return false;
        for (std::size_t i = from; i < b.open; ++i) {
            const char c = line[i];
            if ((IsAsciiLetter(c) && c != 'x' && c != 'X') || static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        from = b.close + 1;
    }
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if ((IsAsciiLetter(c) && c != 'x' && c != 'X') || static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// A line of chords in place with its brackets taken away; brackets side by side keep a blank
// between their chords.
void AppendWithoutBrackets(std::string& out, std::string_view line, const std::vector<Bracket>& brackets)
{
    std::size_t from = 0;
    for (std::size_t k = 0; k < brackets.size(); ++k) {
        const Bracket& b = brackets[k];
        out.append(line.substr(from, b.open - from));
        if (k > 0 && brackets[k - 1].close + 1 == b.open)
            out += ' ';
        out.append(line.substr(b.open + 1, b.close - b.open - 1));
        from = b.close + 1;
    }
    out.append(line.substr(from));
}

// A line with chords before its syllables lifted into a chord line above the lyric line: each
// chord at the column of the character after its bracket, moved right (with the lyric from
// there on) where it would touch the chord before it. Blanks at the end of the lyric before a
// chord at or after its last character are that chord's padding and are left out.
void LiftChords(std::string_view line, const std::vector<Bracket>& brackets, std::string& chordLine,
                std::string& lyric)
{
    chordLine.clear();
    lyric.clear();
    // In a plain line every byte is a column, and the widths are lengths.
    const bool plain = IsPlain(line);
    const auto width = [plain](std::string_view text, int from) {
        return plain ? from + static_cast<int>(text.size()) : Width(text, from);
    };
    // The chord line begins with the blanks that begin the lyric, as far as they lie before the
    // first chord, so that tabs there keep the two lines together whatever the tab width.
    const std::string_view head = line.substr(0, brackets.front().open);
    const int firstChord = width(head, 0);
    int chordsWidth = 0; // of the chord line so far
    for (char c : head) {
        if (!IsLineBlank(c) || Advance(chordsWidth, c) > firstChord)
            break;
        chordLine += c;
        chordsWidth = Advance(chordsWidth, c);
    }
    int column = 0; // of the lyric so far
    int lastChord = 0;
    std::size_t from = 0;
    for (const Bracket& b : brackets) {
        const std::string_view before = line.substr(from, b.open - from);
        lyric.append(before);
        column = width(before, column);
        if (&b != &brackets.front() && column < chordsWidth + 1) {
            lyric.append(static_cast<std::size_t>(chordsWidth + 1 - column), ' ');
            column = chordsWidth + 1;
        }
        chordLine.append(static_cast<std::size_t>(column - chordsWidth), ' ');
        const std::string_view chord = line.substr(b.open + 1, b.close - b.open - 1);
        chordLine.append(chord);
        chordsWidth = width(chord, column);
        lastChord = column;
        from = b.close + 1;
    }
    lyric.append(line.substr(from));
    const std::string_view text = TrimEnd(lyric);
    if (lastChord >= width(text, 0))
        lyric.resize(text.size());
}

// ---------------------------------------------------------------------------------------------
// Chords over lyrics to ChordPro

enum class Kind : unsigned char
{
    Blank,
    Text,           // lyrics, or anything else a chord line may be merged into
    Chords,         // nothing but chords
    ChordsAndMarks, // chords and bar or repeat marks (| . / - x2)
    Tab,            // a line of a tablature staff
    Label,          // a section label (Verse 2, [Intro], Bridge:)
    ChorusLabel,    // Chorus, [Chorus], Refrain:
    Bracketed,      // [anything]
    TitleLine,      // Title : x, exactly as the program writes it
    Tempo,          // Tempo : 96 bpm, likewise
    Capo,           // Capo : 2, likewise
    Kept,           // directive and comment lines, ChordPro lines, lines of the song's own settings
};

// A token of a chord line: a run of characters between blanks.
struct Token
{
    std::size_t start = 0;
    std::size_t end = 0;
};

// The token that begins at or after `from`; one that begins at the end of the line when none does.
Token NextToken(std::string_view line, std::size_t from)
{
    while (from < line.size() && IsLineBlank(line[from]))
        ++from;
    std::size_t end = from;
    while (end < line.size() && !IsLineBlank(line[end]))
        ++end;
    return {from, end};
}

bool IsChordToken(std::string_view token)
{
    if (!BeginsWithChord(token))
        return false;
    for (char c : token)
        if (c == '[' || c == ']')
            return false;
    return true;
}

// A mark of a line of chords: text without letters (but the x of a repeat) or brackets.
bool IsMarkToken(std::string_view token)
{
    for (char c : token)
        if ((IsAsciiLetter(c) && c != 'x' && c != 'X') || static_cast<unsigned char>(c) >= 0x80 || c == '[' ||
            c == ']')
            return false;
    return true;
}

// A section label: an optional opening bracket or parenthesis, a section name, then only digits,
// blanks and marks such as *2 or (x2), the closing bracket, and an optional colon.
bool IsSectionLabel(std::string_view line, bool& chorus)
{
    if (line.empty() || line.size() > 40)
        return false;
    // Most lines begin with no section name: a look at the name's first letter tells.
    const bool opens = line.front() == '[' || line.front() == '(';
    if (opens && line.size() < 2)
        return false;
    const char initial = Lower(line[opens ? 1 : 0]);
    if (kSectionInitials.find(initial) == std::string_view::npos)
        return false;
    std::string_view rest = TrimEnd(line);
    if (!rest.empty() && rest.back() == ':')
        rest.remove_suffix(1);
    if (!rest.empty() && (rest.front() == '[' || rest.front() == '(')) {
        const char close = rest.front() == '[' ? ']' : ')';
        if (rest.size() < 2 || rest.back() != close)
            return false;
        rest = rest.substr(1, rest.size() - 2);
    }
    std::size_t nameEnd = 0;
    while (nameEnd < rest.size() && (IsAsciiLetter(rest[nameEnd]) || rest[nameEnd] == '-'))
        ++nameEnd;
    const std::string_view name = rest.substr(0, nameEnd);
    bool known = false;
    for (std::string_view section : kSectionNames)
        if (section.size() == name.size() && section.front() == initial && EqualsNoCase(name, section))
            known = true;
    if (!known || HasBrace(line))
        return false;
    const std::string_view marks = rest.substr(nameEnd);
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const char c = marks[k];
        const bool afterNumber =
            c >= 'a' && c <= 'z' && k > 0 &&
            ((marks[k - 1] >= '0' && marks[k - 1] <= '9') || (marks[k - 1] >= 'a' && marks[k - 1] <= 'z'));
        if (!((c >= '0' && c <= '9') || IsLineBlank(c) || afterNumber ||
              kLabelMarks.find(c) != std::string_view::npos))
            return false;
    }
    chorus = false;
    for (std::string_view section : kChorusNames)
        chorus = chorus || EqualsNoCase(name, section);
    return true;
}

// A line of a tablature staff: an optional string name (E, e, A, F#), then dashes and bar lines
// with the frets and techniques on them ("E|--5--7-|", "B ---3---|(repeat)"): at least four
// dashes up to the staff's last bar line, which hold at least half of it.
bool IsTabLine(std::string_view line)
{
    // A staff's lines are kept as they are in ChordPro: one with a chord in brackets is none.
    if (std::memchr(line.data(), '[', line.size()) != nullptr)
        return false;
    std::size_t i = 0;
    while (i < line.size() && IsLineBlank(line[i]))
        ++i;
    if (i < line.size() && ((line[i] >= 'A' && line[i] <= 'G') || (line[i] >= 'a' && line[i] <= 'g'))) {
        ++i;
        if (i < line.size() && (line[i] == '#' || line[i] == 'b'))
            ++i;
        while (i < line.size() && (IsLineBlank(line[i]) || line[i] == ':'))
            ++i;
    }
    if (i == line.size() || (line[i] != '-' && line[i] != '|' && !(line[i] >= '0' && line[i] <= '9')))
        return false;
    std::string_view staff = line.substr(i);
    const std::size_t lastBar = staff.rfind('|');
    if (lastBar != std::string_view::npos)
        staff = staff.substr(0, lastBar + 1);
    int dashes = 0;
    int marks = 0;
    for (char c : staff) {
        if (c == '-')
            ++dashes;
        else if (!IsLineBlank(c))
            ++marks;
        if (!((c >= '0' && c <= '9') || IsLineBlank(c) || kTabMarks.find(c) != std::string_view::npos))
            return false;
    }
    return dashes >= 4 && dashes >= marks;
}

// "Tempo : 96 bpm" and "Capo : 2" as the program writes them: a number without sign or leading
// zero.
std::optional<std::string_view> CanonicalNumber(std::string_view line, std::string_view prefix,
                                                std::string_view suffix)
{
    if (!line.starts_with(prefix) || !line.ends_with(suffix) || line.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    const std::string_view number = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    if (number.size() > 9 || (number.size() > 1 && number.front() == '0'))
        return std::nullopt;
    for (char c : number)
        if (c < '0' || c > '9')
            return std::nullopt;
    return number;
}

// A line that sets one of the song's own values ("StrumVerse : X/X/", "Capo: 2"): its first word
// is a directive, and a colon follows it.
bool IsOwnSettingLine(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && IsLineBlank(line[start]))
        ++start;
    const std::size_t end = WordEnd(line, start);
    return DirectiveOfWord(line.substr(start, end - start)) != Directive::None &&
           DirectiveValueStart(line, end).has_value();
}

bool StartsVerbatimBlock(const ChordProDirective& directive)
{
    for (std::string_view name : {"start_of_tab", "sot", "start_of_grid", "sog", "start_of_abc",
                                  "start_of_ly", "start_of_svg", "start_of_textblock"})
        if (IsChordProName(directive.name, name))
            return true;
    return false;
}

bool EndsVerbatimBlock(const ChordProDirective& directive)
{
    for (std::string_view name : {"end_of_tab", "eot", "end_of_grid", "eog", "end_of_abc", "end_of_ly",
                                  "end_of_svg", "end_of_textblock"})
        if (IsChordProName(directive.name, name))
            return true;
    return false;
}

class ToChordProWriter
{
public:
    explicit ToChordProWriter(std::string_view song) : m_song(song), m_defaultEnd(DefaultLineEnd(song))
    {
        m_out.reserve(song.size() + song.size() / 4 + 64);
    }

    // The song is converted a part at a time, each part ending after a blank line, which every
    // block (a chorus, a merge, tablature) ends before: a songbook's lines, their kinds and their
    // tokens then stay few enough to be in the processor's cache.
    std::string Run()
    {
        detail::OwnLines own;
        detail::ReadOwnLines(m_song, own);
        m_titleSought = own.title.empty() && own.chordPro.title.empty();
        for (std::size_t from = 0; from < m_song.size();) {
            const std::size_t to = PartEnd(from);
            SplitLines(m_song.substr(from, to - from), m_lines);
            Classify();
            FindTabBlocks();
            FindTitle();
            for (std::size_t i = 0; i < m_lines.size(); ++i)
                i = Write(i);
            from = to;
        }
        return std::move(m_out);
    }

private:
    static constexpr std::size_t kPartSize = 1 << 18;

    // Where the part that begins at `from` ends: after the first blank line from about a
    // quarter of a megabyte on, or at the end of the song.
    std::size_t PartEnd(std::size_t from) const
    {
        if (m_song.size() - from <= kPartSize)
            return m_song.size();
        const std::size_t lineFeed = m_song.find('\n', from + kPartSize);
        if (lineFeed == std::string_view::npos)
            return m_song.size();
        std::size_t at = lineFeed + 1;
        while (const std::optional<Line> line = NextLine(m_song, at))
            if (IsBlankLine(line->content))
                return at;
        return m_song.size();
    }

    void Classify()
    {
        m_kinds.resize(m_lines.size());
        m_tokens.clear();
        m_tokenSpans.clear();
        bool& verbatim = m_verbatim;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const std::string_view line = m_lines[i].content;
            if (verbatim) {
                const std::optional<ChordProDirective> directive = ChordProDirectiveOfLine(line);
                verbatim = !(directive && EndsVerbatimBlock(*directive));
                m_kinds[i] = Kind::Kept;
                continue;
            }
            if (const std::optional<ChordProDirective> directive = ChordProDirectiveOfLine(line)) {
                verbatim = StartsVerbatimBlock(*directive);
                m_kinds[i] = Kind::Kept;
                continue;
            }
            ClassifyLine(i, true);
        }
    }

    // The kind of line i, a line of a staff only where `staves` (a staff has two lines at least).
    void ClassifyLine(std::size_t i, bool staves)
    {
        const std::size_t tokens = m_tokens.size();
        m_kinds[i] = KindOf(m_lines[i].content, staves);
        // The tokens of a line of chords, found once for the classification and its writing.
        if (m_kinds[i] == Kind::Chords) {
            if (m_tokenSpans.empty())
                m_tokenSpans.resize(m_lines.size());
            m_tokenSpans[i] = {tokens, m_tokens.size()};
        } else {
            m_tokens.resize(tokens);
        }
    }

    std::span<const Token> TokensOf(std::size_t i) const
    {
        return std::span<const Token>(m_tokens).subspan(m_tokenSpans[i].first,
                                                        m_tokenSpans[i].second - m_tokenSpans[i].first);
    }

    Kind KindOf(std::string_view line, bool staves)
    {
        std::size_t start = 0;
        while (start < line.size() && IsLineBlank(line[start]))
            ++start;
        if (IsBlankLine(line.substr(start)))
            return Kind::Blank;
        const char first = line[start];
        if (start == 0 && first == '#')
            return Kind::Kept;
        if (IsAsciiLetter(first)) {
            // The song's own lines begin with the letter of their name: Title, Tempo, Capo,
            // ChordLength, Strum, Pick.
            const char lower = Lower(first);
            if (lower == 't') {
                if (const std::optional<std::string_view> title = detail::TitleOfTitleLine(line)) {
                    const bool canonical = !title->empty() && !HasBrace(*title) &&
                                           title->find('[') == std::string_view::npos &&
                                           line == TitleLine(*title);
                    return canonical ? Kind::TitleLine : Kind::Kept;
                }
                if (CanonicalNumber(line, kTempoPrefix, kTempoSuffix))
                    return Kind::Tempo;
            }
            if (lower == 'c' && CanonicalNumber(line, kCapoPrefix, {}))
                return Kind::Capo;
            if ((lower == 't' || lower == 'c' || lower == 's' || lower == 'p') && IsOwnSettingLine(line))
                return Kind::Kept;
        }
        bool chorus = false;
        if (start == 0 && (IsAsciiLetter(first) || first == '[' || first == '(') &&
            IsSectionLabel(line, chorus))
            return chorus ? Kind::ChorusLabel : Kind::Label;
        // "[x]" is a comment; "[G]" is a chord in ChordPro already, and "[StrumVerse]" the use
        // of one of the song's patterns, which stays as the program reads it.
        if (first == '[' && start == 0 && line.size() > 2 && line.back() == ']' &&
            line.find_first_of("[]{}", 1) == line.size() - 1) {
            const std::string_view inner = line.substr(1, line.size() - 2);
            if (DirectiveOfWord(inner) == Directive::Strum || DirectiveOfWord(inner) == Directive::Pick)
                return Kind::Kept;
            if (!BeginsWithChord(inner) && !IsBlankLine(inner))
                return Kind::Bracketed;
        }
        if (staves &&
            (first == '-' || first == '|' || (first >= 'A' && first <= 'G') ||
             (first >= 'a' && first <= 'g') || (first >= '0' && first <= '9')) &&
            IsTabLine(line))
            return Kind::Tab;
        bool chords = false;
        const std::size_t chordsFrom = ChordsFrom(line);
        bool allChords = chordsFrom == 0;
        for (Token t = NextToken(line, chordsFrom); t.start < line.size(); t = NextToken(line, t.end)) {
            const std::string_view token = line.substr(t.start, t.end - t.start);
            if (IsChordToken(token)) {
                chords = true;
                m_tokens.push_back(t);
                continue;
            }
            allChords = false;
            if (!IsMarkToken(token)) {
                chords = false;
                break;
            }
        }
        if (chords)
            return allChords ? Kind::Chords : Kind::ChordsAndMarks;
        if (std::memchr(line.data(), '[', line.size()) == nullptr)
            return Kind::Text;
        FindChordBrackets(line, m_brackets);
        return m_brackets.empty() ? Kind::Text : Kind::Kept;
    }

    // Where the chords of a line may begin: after a label of up to three words that ends in a
    // colon ("Intro: A D", "Guitar solo: Em"), when no chord and no bracket comes before it, else
    // at the start.
    static std::size_t ChordsFrom(std::string_view line)
    {
        if (std::memchr(line.data(), ':', line.size()) == nullptr)
            return 0;
        Token t = NextToken(line, 0);
        for (int k = 0; k < 3 && t.start < line.size(); ++k, t = NextToken(line, t.end)) {
            const std::string_view token = line.substr(t.start, t.end - t.start);
            if (IsChordToken(token) || token.find_first_of("[]") != std::string_view::npos)
                return 0;
            if (token.back() == ':')
                return t.end;
        }
        return 0;
    }

    // Runs of two or more staff lines, with the chord line right above them and the lines without
    // letters right below them (strum marks).
    void FindTabBlocks()
    {
        m_tabStart.assign(m_lines.size(), false);
        m_tabEnd.assign(m_lines.size(), false);
        for (std::size_t i = 0; i < m_lines.size();) {
            if (m_kinds[i] != Kind::Tab) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < m_lines.size() && m_kinds[end] == Kind::Tab)
                ++end;
            if (end - i < 2) {
                ClassifyLine(i, false);
                i = end;
                continue;
            }
            std::size_t start = i;
            if (start > 0 &&
                (m_kinds[start - 1] == Kind::Chords || m_kinds[start - 1] == Kind::ChordsAndMarks))
                --start;
            while (end < m_lines.size() &&
                   (m_kinds[end] == Kind::ChordsAndMarks || m_kinds[end] == Kind::Text) &&
                   IsMarkToken(m_lines[end].content) && !IsBlankLine(m_lines[end].content))
                ++end;
            for (std::size_t k = start; k < end; ++k)
                m_kinds[k] = Kind::Tab;
            m_tabStart[start] = true;
            m_tabEnd[end - 1] = true;
            i = end;
        }
    }

    // The song's first line with text names it when the song has no title of its own.
    void FindTitle()
    {
        m_title = ~std::size_t{0};
        if (!m_titleSought)
            return;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (m_kinds[i] == Kind::Blank)
                continue;
            if (m_kinds[i] == Kind::Text && !HasBrace(m_lines[i].content))
                m_title = i;
            m_titleSought = false;
            return;
        }
    }

    // Writes line i (and those it takes with it); returns the last line written.
    std::size_t Write(std::size_t i)
    {
        const Line& line = m_lines[i];
        if (m_tabStart[i])
            Put(kStartOfTab, line.end.empty() ? m_defaultEnd : line.end);
        std::size_t last = i;
        if (i == m_title) {
            PutDirective(kTitle, line.content, line.end);
        } else {
            switch (m_kinds[i]) {
            case Kind::TitleLine:
                PutDirective(kShortTitle, *detail::TitleOfTitleLine(line.content), line.end);
                break;
            case Kind::Tempo:
                PutDirective(kTempo, *CanonicalNumber(line.content, kTempoPrefix, kTempoSuffix), line.end);
                break;
            case Kind::Capo:
                PutDirective(kCapo, *CanonicalNumber(line.content, kCapoPrefix, {}), line.end);
                break;
            case Kind::Label:
                PutLabel(kComment, kShortComment, line);
                break;
            case Kind::Bracketed:
                PutDirective(kShortComment, line.content.substr(1, line.content.size() - 2), line.end);
                break;
            case Kind::ChorusLabel:
                last = WriteChorus(i);
                break;
            case Kind::Chords:
                last = WriteChordLine(i);
                break;
            case Kind::ChordsAndMarks:
                WriteChordsInPlace(line);
                break;
            default:
                Put(line.content, line.end);
                break;
            }
        }
        if (m_tabEnd[last])
            PutAfter(kEndOfTab);
        return last;
    }

    // A chorus label and its block, up to a blank line, another label or directive line, or the
    // end of the song; a label with no block is a comment.
    std::size_t WriteChorus(std::size_t i)
    {
        std::size_t end = i + 1;
        while (end < m_lines.size() && m_kinds[end] != Kind::Blank && m_kinds[end] != Kind::Label &&
               m_kinds[end] != Kind::ChorusLabel && !IsDirectiveLine(end))
            ++end;
        const Line& line = m_lines[i];
        if (end == i + 1) {
            PutLabel(kComment, kShortComment, line);
            return i;
        }
        // "[Chorus]" and "Chorus" are the sections ChordPro readers call a chorus without a
        // label: {soc} ... {eoc} and {start_of_chorus} ... {end_of_chorus} (so these read back as
        // they were written, too).
        const bool bracketed = line.content.size() > 2 && line.content.front() == '[';
        if (line.content == kChorusLabel)
            Put(kBareStartOfChorus, line.end);
        else if (line.content == kPlainChorusLabel)
            Put(kBareLongStartOfChorus, line.end);
        else
            PutLabel(kStartOfChorus, kShortStartOfChorus, line);
        std::size_t last = i;
        for (std::size_t k = i + 1; k < end; ++k)
            last = k = Write(k);
        PutAfter(bracketed ? kShortEndOfChorus : kEndOfChorus);
        return last;
    }

    bool IsDirectiveLine(std::size_t i) const
    {
        return m_kinds[i] == Kind::Kept && ChordProDirectiveOfLine(m_lines[i].content).has_value();
    }

    // A chord line merged into the lyric line below it, else kept as a line of chords in place.
    std::size_t WriteChordLine(std::size_t i)
    {
        const Line& chords = m_lines[i];
        if (i + 1 < m_lines.size() && m_kinds[i + 1] == Kind::Text && i + 1 != m_title &&
            !m_tabStart[i + 1]) {
            if (WriteMerged(i))
                return i + 1;
        }
        WriteChordsInPlace(chords, TokensOf(i));
        return i;
    }

    // A line of nothing but chords with each in brackets where it stands, which always reads
    // back as the line (each bracket stands alone between blanks).
    void WriteChordsInPlace(const Line& line, std::span<const Token> tokens)
    {
        const std::string_view text = line.content;
        std::size_t from = 0;
        for (const Token& t : tokens) {
            m_out.append(text.substr(from, t.start - from));
            m_out += '[';
            m_out.append(text.substr(t.start, t.end - t.start));
            m_out += ']';
            from = t.end;
        }
        m_out.append(text.substr(from));
        m_out.append(line.end);
        Ended(line.end);
    }

    // A line of chords with a label or marks, with each chord in brackets where it stands, when
    // that reads back as the line; else the line as it is.
    void WriteChordsInPlace(const Line& line)
    {
        const std::string_view text = line.content;
        const std::size_t before = m_out.size();
        m_brackets.clear();
        std::size_t from = 0;
        for (Token t = NextToken(text, ChordsFrom(text)); t.start < text.size(); t = NextToken(text, t.end)) {
            const std::string_view token = text.substr(t.start, t.end - t.start);
            if (!IsChordToken(token))
                continue;
            m_out.append(text.substr(from, t.start - from));
            m_brackets.push_back({m_out.size() - before, m_out.size() - before + token.size() + 1});
            m_out += '[';
            m_out.append(token);
            m_out += ']';
            from = t.end;
        }
        m_out.append(text.substr(from));
        // The label before the chords may hold brackets of its own: the line is read as the
        // conversion back reads it.
        const std::string_view written = std::string_view(m_out).substr(before);
        FindChordBrackets(written, m_brackets);
        m_check.clear();
        if (!m_brackets.empty() && IsLineOfChords(written, m_brackets))
            AppendWithoutBrackets(m_check, written, m_brackets);
        if (m_check != text) {
            m_out.resize(before);
            m_out.append(text);
        }
        m_out.append(line.end);
        Ended(line.end);
    }

    // The chord line put into the lyric line before the characters at the chords' columns, as
    // one line with the lyric's line end; false, with nothing written, where that would not read
    // back as the two lines (ReadsBackAsMerged).
    bool WriteMerged(std::size_t i)
    {
        const Line& chords = m_lines[i];
        const Line& lyric = m_lines[i + 1];
        // The chord line reads back with the merged line's end: the lyric's, or for a last line
        // without one the end of the line before it (also when a line is put after it, PutAfter);
        // a last line that ends in a carriage return, which would join that end, is not merged.
        if (chords.end != lyric.end &&
            !(lyric.end.empty() && chords.end == EndBefore() && !lyric.content.ends_with('\r')))
            return false;
        const std::size_t before = m_out.size();
        m_brackets.clear();
        const std::string_view line = chords.content;
        const std::string_view words = lyric.content;
        const std::span<const Token> tokens = TokensOf(i);
        // Most songs are plain ASCII without tabs: there a chord's column is its offset.
        const bool plain = IsPlain(line) && IsPlain(words);
        int chordColumn = 0;
        std::size_t chordFrom = 0;
        int column = 0;
        std::size_t at = 0;
        for (const Token& t : tokens) {
            const std::size_t start = at;
            if (plain) {
                // Beyond the lyric's end, the column includes the blanks written before.
                chordColumn = static_cast<int>(t.start);
                at = std::min(t.start, words.size());
                column = std::max(column, static_cast<int>(at));
            } else {
                const std::string_view blanks = line.substr(chordFrom, t.start - chordFrom);
                for (char c : blanks)
                    if (c != ' ' && chordFrom != 0) {
                        m_out.resize(before);
                        return false;
                    }
                chordColumn = Width(blanks, chordColumn);
                while (at < words.size() && (column < chordColumn || IsContinuationByte(words[at])))
                    column = Advance(column, words[at++]);
                if (column > chordColumn) {
                    m_out.resize(before);
                    return false;
                }
            }
            m_out.append(words.substr(start, at - start));
            if (column < chordColumn) {
                m_out.append(static_cast<std::size_t>(chordColumn - column), ' ');
                column = chordColumn;
            }
            const std::string_view token = line.substr(t.start, t.end - t.start);
            m_brackets.push_back({m_out.size() - before, m_out.size() - before + token.size() + 1});
            m_out += '[';
            m_out.append(token);
            m_out += ']';
            if (!plain)
                chordColumn = Width(token, chordColumn);
            chordFrom = t.end;
        }
        m_out.append(words.substr(at));
        if (!ReadsBackAsMerged(std::string_view(m_out).substr(before),
                               line.substr(0, tokens.front().start))) {
            m_out.resize(before);
            return false;
        }
        m_out.append(lyric.end);
        Ended(lyric.end);
        return true;
    }

    // Whether a merged line reads back as its two lines, but for what cannot be kept: the blanks
    // at the end of the chord line, and those at the end of the lyric before a chord at or after
    // its last character. Its brackets are just those put in (the lyric holds no chord
    // brackets, and one put in parts any of its own), at the columns the chords had, far enough
    // apart not to be moved, with spaces only between them; so it reads back as they stood
    // unless it reads as a line of chords in place, or the chord line's leading blanks (`lead`)
    // are not those LiftChords writes: the lyric's leading blanks before the first chord, then
    // spaces.
    bool ReadsBackAsMerged(std::string_view merged, std::string_view lead) const
    {
        if (IsLineOfChords(merged, m_brackets))
            return false;
        const int firstChord = Width(lead);
        int width = 0;
        std::size_t k = 0;
        for (char c : merged.substr(0, m_brackets.front().open)) {
            if (!IsLineBlank(c) || Advance(width, c) > firstChord)
                break;
            if (k == lead.size() || lead[k++] != c)
                return false;
            width = Advance(width, c);
        }
        return lead.substr(k).find_first_not_of(' ') == std::string_view::npos;
    }

    void PutLabel(std::string_view directive, std::string_view shortDirective, const Line& line)
    {
        const std::string_view label = line.content;
        if (label.size() > 2 && label.front() == '[' && label.back() == ']')
            PutDirective(shortDirective, label.substr(1, label.size() - 2), line.end);
        else
            PutDirective(directive, label, line.end);
    }

    // "{name: value}": `directive` holds the opening brace, the name, the colon and the blank.
    void PutDirective(std::string_view directive, std::string_view value, std::string_view end)
    {
        m_out.append(directive);
        m_out.append(value);
        m_out += '}';
        m_out.append(end);
        Ended(end);
    }

    void Put(std::string_view content, std::string_view end)
    {
        m_out.append(content);
        m_out.append(end);
        Ended(end);
    }

    void Ended(std::string_view end)
    {
        m_lastEnd = end;
        if (!end.empty())
            m_endBefore = end;
    }

    // The line end a last line without one is given, by the conversion back too: that of the line
    // before it (a line feed when there is none).
    std::string_view EndBefore() const { return m_endBefore.empty() ? std::string_view("\n") : m_endBefore; }

    // An inserted line after the last one written: after a last line without a line end, the
    // inserted line takes its place as the last.
    void PutAfter(std::string_view content)
    {
        if (m_lastEnd.empty()) {
            // The last line takes the end of the line before it. One that ends in a carriage
            // return would read as ending in CR LF then: its block ends with the song instead.
            if (m_out.ends_with('\r'))
                return;
            m_out.append(EndBefore());
            m_out.append(content);
            return;
        }
        m_out.append(content);
        m_out.append(m_lastEnd);
    }

    std::string_view m_song;
    std::vector<Line> m_lines;
    std::vector<Kind> m_kinds;
    std::vector<bool> m_tabStart;
    std::vector<bool> m_tabEnd;
    std::size_t m_title = ~std::size_t{0}; // in the part being written
    bool m_titleSought = false;            // no line with text was written yet, nor a title of its own
    bool m_verbatim = false;               // within a ChordPro block kept as it is ({start_of_tab} ...)
    std::string_view m_defaultEnd;
    std::string_view m_lastEnd;   // of the last line written
    std::string_view m_endBefore; // the last line end written
    std::string m_out;
    std::vector<Bracket> m_brackets;
    std::string m_check;
    std::vector<Token> m_tokens;                                   // of the lines of chords
    std::vector<std::pair<std::size_t, std::size_t>> m_tokenSpans; // each line's in m_tokens
};

// ---------------------------------------------------------------------------------------------
// ChordPro to chords over lyrics

// A directive's argument without the one blank that follows its colon.
std::string_view ArgumentText(const ChordProDirective& directive)
{
    std::string_view argument = directive.argument;
    if (!argument.empty() && argument.front() == ' ')
        argument.remove_prefix(1);
    return argument;
}

std::optional<std::string_view> Digits(std::string_view value)
{
    if (value.empty() || value.size() > 9)
        return std::nullopt;
    for (char c : value)
        if (c < '0' || c > '9')
            return std::nullopt;
    return value;
}

class ToChordsOverLyricsWriter
{
public:
    explicit ToChordsOverLyricsWriter(std::string_view song) : m_song(song)
    {
        m_out.reserve(song.size() + song.size() / 2 + 64);
    }

    std::string Run()
    {
        std::size_t at = 0;
        while (const std::optional<Line> line = NextLine(m_song, at)) {
            WriteLine(*line);
            m_endBefore = line->end;
        }
        return std::move(m_out);
    }

private:
    enum class Block
    {
        None,
        Tab,   // left out with its directives; the lines as they are
        Other, // grids and the like: kept whole, directives and all
    };

    void WriteLine(const Line& line)
    {
        const std::optional<ChordProDirective> directive = ChordProDirectiveOfLine(line.content);
        if (m_block != Block::None) {
            if (directive && EndsVerbatimBlock(*directive)) {
                const bool tab = m_block == Block::Tab;
                m_block = Block::None;
                if (tab)
                    return Drop(line);
            }
            return Put(line.content, line.end);
        }
        if (directive)
            return WriteDirective(*directive, line);
        // A ChordPro comment line, which readers do not show, stays one.
        if (!line.content.empty() && line.content.front() == '#')
            return Put(line.content, line.end);
        if (line.content.find('[') != std::string_view::npos) {
            FindChordBrackets(line.content, m_brackets);
            if (!m_brackets.empty())
                return WriteChords(line);
        }
        Put(line.content, line.end);
    }

    void WriteChords(const Line& line)
    {
        if (IsLineOfChords(line.content, m_brackets)) {
            m_line.clear();
            AppendWithoutBrackets(m_line, line.content, m_brackets);
            return Put(m_line, line.end);
        }
        LiftChords(line.content, m_brackets, m_line, m_lyric);
        if (TrimEnd(m_lyric).empty())
            return Put(m_line, line.end);
        Put(m_line, line.end.empty() ? m_endBefore : line.end);
        Put(m_lyric, line.end);
    }

    void WriteDirective(const ChordProDirective& directive, const Line& line)
    {
        const std::string_view name = directive.name;
        const std::string_view value = directive.value;
        auto is = [&](std::string_view a, std::string_view b = {}) {
            return IsChordProName(name, a) || (!b.empty() && IsChordProName(name, b));
        };
        if (is("start_of_tab", "sot")) {
            m_block = Block::Tab;
            return Drop(line);
        }
        if (StartsVerbatimBlock(directive)) {
            m_block = Block::Other;
            return Put(line.content, line.end);
        }
        if (is("end_of_tab", "eot") || is("end_of_chorus", "eoc") || is("end_of_verse", "eov") ||
            is("end_of_bridge", "eob"))
            return Drop(line);
        if (is("start_of_chorus"))
            return Put(value.empty() ? kPlainChorusLabel : ArgumentText(directive), line.end);
        if (is("soc"))
            return value.empty() ? Put(kChorusLabel, line.end)
                                 : PutBracketed(ArgumentText(directive), line.end);
        if (is("start_of_verse", "sov"))
            return Put(value.empty() ? kVerseLabel : ArgumentText(directive), line.end);
        if (is("start_of_bridge", "sob"))
            return Put(value.empty() ? kBridgeLabel : ArgumentText(directive), line.end);
        if (!value.empty()) {
            if (is("title"))
                return Put(m_wroteText ? TitleLine(value) : std::string(ArgumentText(directive)), line.end);
            if (is("t"))
                return Put(TitleLine(value), line.end);
            if (is("subtitle", "st") || is("comment") || is("comment_italic", "ci") ||
                is("comment_box", "cb") || is("highlight"))
                return Put(ArgumentText(directive), line.end);
            // "[x]" reads back as {c: x} only where x holds no bracket or brace.
            if (is("c") && ArgumentText(directive).find_first_of("[]{}") == std::string_view::npos)
                return PutBracketed(ArgumentText(directive), line.end);
            if (is("c"))
                return Put(ArgumentText(directive), line.end);
            if (is("tempo") && Digits(value))
                return Put(TempoLine(LeadingInteger(value)), line.end);
            if (is("capo") && Digits(value))
                return Put(CapoLine(LeadingInteger(value)), line.end);
        }
        Put(line.content, line.end);
    }

    void PutBracketed(std::string_view text, std::string_view end)
    {
        m_line.assign(1, '[');
        m_line.append(text);
        m_line += ']';
        Put(m_line, end);
    }

    void Put(std::string_view content, std::string_view end)
    {
        m_out.append(content);
        m_out.append(end);
        m_wroteText = m_wroteText || !IsBlankLine(content);
    }

    // A line left out. When it was the last and had no line end, the line before it becomes
    // the last, without one.
    void Drop(const Line& line)
    {
        if (!line.end.empty())
            return;
        if (m_out.ends_with("\r\n"))
            m_out.resize(m_out.size() - 2);
        else if (m_out.ends_with('\n'))
            m_out.pop_back();
    }

    std::string_view m_song;
    std::string_view m_endBefore = "\n"; // of the line before the one being written
    std::string m_out;
    Block m_block = Block::None;
    bool m_wroteText = false;
    std::vector<Bracket> m_brackets;
    std::string m_line;
    std::string m_lyric;
};

} // namespace

std::string ToChordPro(std::string_view song)
{
    return ToChordProWriter(song).Run();
}

std::string ToChordsOverLyrics(std::string_view song)
{
    return ToChordsOverLyricsWriter(song).Run();
}

} // namespace fw
