#pragma once

// A second, deliberately plain implementation of the song scan and the transposition: the work
// text is built with its sentinel, suffix pieces and root keys are searched as substrings of the
// suffix list and the 384-character tables, and every word is walked byte by byte. The engine
// must give exactly its results; the tests and the differential fuzz target compare the two.

#include "engine/directives.h"
#include "engine/song_analysis.h"
#include "engine/tuning.h"
#include "engine/vocabulary.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fw::reference {

inline bool EndsWord(unsigned char c)
{
    return c <= 0x20 || c >= 0x80 ||
           std::string_view(" ',;/:-()[]{}<>|_.*").find(static_cast<char>(c)) != std::string_view::npos;
}

// The first offset of `piece` in `text`, found byte by byte.
inline std::size_t FirstOffset(std::string_view text, std::string_view piece)
{
    for (std::size_t at = 0; at + piece.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < piece.size() && text[at + k] == piece[k])
            ++k;
        if (k == piece.size())
            return at;
    }
    return std::string_view::npos;
}

// The root part of `word`, which the character `ending` follows.
inline std::string_view RootPartOf(std::string_view word, char ending)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (EndsWord(c) || (c >= '0' && c <= '9'))
            return word.substr(0, i);
        // The three characters from i of the word and its ending (fewer at the end).
        char piece[3];
        std::size_t length = 0;
        for (std::size_t j = i; j < i + 3 && j <= word.size(); ++j)
            piece[length++] = j < word.size() ? word[j] : ending;
        const std::size_t at = FirstOffset("susmajmindimaugadd", std::string_view(piece, length));
        if (at != std::string_view::npos && at % 3 == 0)
            return word.substr(0, i);
    }
    return word;
}

inline std::optional<int> CellOf(const std::string& rootPart, std::string_view cells)
{
    const std::string key = (rootPart + "    ").substr(0, 4);
    const std::size_t at = cells.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<int>(at / 4);
}

// CellOf for the words of a song: the same substring search, done once per table for each of its
// four-character pieces (a key is always four characters, so it can only be one of them), the
// first offset of each piece kept. Songs look up a key per word; this keeps the judge fast enough
// to fuzz without changing a single answer.
inline std::optional<int> CellOfWord(std::string_view rootPart, std::string_view cells)
{
    auto pack = [](std::string_view four) {
        std::uint32_t key = 0;
        for (char c : four)
            key = key << 8 | static_cast<unsigned char>(c);
        return key;
    };
    struct Pieces
    {
        const char* table = nullptr;
        std::unordered_map<std::uint32_t, int> firstOffset;
    };
    static thread_local Pieces pieces[2];
    Pieces* known = nullptr;
    for (Pieces& p : pieces)
        if (p.table == cells.data())
            known = &p;
    if (known == nullptr) {
        known = pieces[0].table == nullptr ? &pieces[0] : &pieces[1];
        known->table = cells.data();
        known->firstOffset.clear();
        for (std::size_t at = 0; at + 4 <= cells.size(); ++at)
            known->firstOffset.emplace(pack(cells.substr(at, 4)), static_cast<int>(at));
    }
    char key[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 4 && i < rootPart.size(); ++i)
        key[i] = rootPart[i];
    const auto found = known->firstOffset.find(pack(std::string_view(key, 4)));
    if (found == known->firstOffset.end())
        return std::nullopt;
    return found->second / 4;
}

inline std::string ReplaceMin(std::string word)
{
    for (std::size_t at = word.find("min"); at != std::string::npos; at = word.find("min", at + 1))
        word.replace(at, 3, "m");
    while (!word.empty() && word.back() == ' ')
        word.pop_back();
    return word;
}

inline bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

inline bool StartsNoCase(std::string_view word, std::string_view name)
{
    if (word.size() < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(word[i])) != name[i])
            return false;
    return true;
}

// What a song says of itself, line by line: a line whose first word begins with TITLE and goes
// on with blanks and colons (at least one) names its title in the rest of the line; a line
// "{name: value}" is a ChordPro directive, of which title (t), key, tempo, capo and time count.
// The last of each kind counts; an empty value counts for nothing.
struct OwnLines
{
    std::string titleLine;
    std::string title, key, capo;
    std::optional<int> tempo, chordLength;
    // Where the title and directive lines stand, [from, to) without their line feeds, and
    // whether each is a {key: ...} line.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::vector<bool> keyLines;

    // The end of the line whose words the scan (and, but for key lines, the transposition)
    // passes over that holds position p, or 0.
    std::size_t LineEndAt(std::size_t p, bool forTransposition) const
    {
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (p >= lines[k].first && p < lines[k].second && !(forTransposition && keyLines[k]))
                return lines[k].second;
        return 0;
    }
};

inline OwnLines ReadOwnLines(std::string_view song)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    auto trim = [&](std::string_view t) {
        while (!t.empty() && blank(t.front()))
            t.remove_prefix(1);
        while (!t.empty() && blank(t.back()))
            t.remove_suffix(1);
        return t;
    };
    OwnLines own;
    std::size_t from = 0;
    for (;;) {
        const std::size_t lineFeed = song.find('\n', from);
        const std::string_view line =
            song.substr(from, lineFeed == std::string_view::npos ? song.npos : lineFeed - from);
        std::size_t i = 0;
        while (i < line.size() && blank(line[i]))
            ++i;
        std::size_t e = i;
        while (e < line.size() && !EndsWord(static_cast<unsigned char>(line[e])))
            ++e;
        if (StartsNoCase(line.substr(i, e - i), "TITLE")) {
            bool colon = false;
            while (e < line.size() && (line[e] == ' ' || line[e] == ':'))
                colon |= line[e++] == ':';
            if (colon && !trim(line.substr(e)).empty())
                own.titleLine = trim(line.substr(e));
            if (colon) {
                own.lines.emplace_back(from, from + line.size());
                own.keyLines.push_back(false);
            }
        }
        const std::string_view t = trim(line);
        if (t.size() >= 2 && t.front() == '{' && t.back() == '}') {
            const std::string_view inner = t.substr(1, t.size() - 2);
            std::size_t n = 0;
            while (n < inner.size() &&
                   (std::isalnum(static_cast<unsigned char>(inner[n])) || inner[n] == '_' || inner[n] == '-'))
                ++n;
            // A word that is a chord names no directive.
            std::size_t w = 0;
            while (w < inner.size() && !EndsWord(static_cast<unsigned char>(inner[w])))
                ++w;
            const bool chord = CellOfWord(RootPartOf(inner.substr(0, w), w < inner.size() ? inner[w] : '}'),
                                          LookupTable::Normal().Cells())
                                   .has_value();
            if (chord)
                n = 0;
            std::string name(inner.substr(0, n));
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string_view rest = inner.substr(n);
            const std::string_view afterBlanks = trim(rest);
            std::string_view value;
            bool directive = n > 0 && rest.empty();
            if (!rest.empty() && !afterBlanks.empty() && afterBlanks.front() == ':') {
                value = trim(afterBlanks.substr(1));
                directive = n > 0;
            } else if (!rest.empty() && blank(rest.front())) {
                value = afterBlanks;
                directive = n > 0;
            }
            if (directive) {
                own.lines.emplace_back(from, from + line.size());
                own.keyLines.push_back(name == "key");
            }
            if (value.empty() || n == 0) {
            } else if (name == "title" || name == "t") {
                own.title = value;
            } else if (name == "key") {
                own.key = value;
            } else if (name == "capo") {
                own.capo = value;
            } else if (name == "tempo") {
                if (value[0] >= '0' && value[0] <= '9')
                    own.tempo = LeadingInteger(value);
            } else if (name == "time") {
                // N/D in sixteenths, for D of 1, 2, 4, 8 or 16 and a whole result.
                const std::size_t slash = value.find('/');
                auto number = [&](std::string_view digits) -> long long {
                    digits = trim(digits);
                    if (digits.empty() || digits.size() > 9)
                        return -1;
                    long long v = 0;
                    for (char c : digits) {
                        if (c < '0' || c > '9')
                            return -1;
                        v = v * 10 + (c - '0');
                    }
                    return v;
                };
                if (slash != std::string_view::npos) {
                    const long long beats = number(value.substr(0, slash));
                    const long long unit = number(value.substr(slash + 1));
                    if (beats >= 1 && (unit == 1 || unit == 2 || unit == 4 || unit == 8 || unit == 16) &&
                        beats * 16 % unit == 0 && beats * 16 / unit <= 2147483647)
                        own.chordLength = static_cast<int>(beats * 16 / unit);
                }
            }
        }
        if (lineFeed == std::string_view::npos)
            break;
        from = lineFeed + 1;
    }
    return own;
}

inline SongAnalysis Scan(std::string_view song)
{
    SongAnalysis result;
    // ChordPro values first: the song's own directive words replace them.
    const OwnLines own = ReadOwnLines(song);
    if (own.tempo)
        result.tempo = *own.tempo;
    if (own.chordLength)
        result.chordLength = *own.chordLength;
    if (!own.capo.empty())
        result.capo = own.capo;
    result.declaredKey = own.key;
    result.title = own.titleLine.empty() ? own.title : own.titleLine;
    const std::string text = std::string(song) + " #END# ";
    const std::size_t last = text.size() - 1;
    const std::string_view cells = LookupTable::Normal().Cells();
    std::size_t p = 0;
    for (;;) {
        // The words of title and directive lines are passed over.
        if (const std::size_t lineEnd = own.LineEndAt(p, false); lineEnd != 0) {
            p = lineEnd;
            continue;
        }
        std::size_t e = p;
        while (!EndsWord(static_cast<unsigned char>(text[e])))
            ++e;
        const std::string_view word = std::string_view(text).substr(p, e - p);
        std::size_t next = e + 1;

        for (std::string_view name : {"TEMPO", "CAPO", "CHORDLENGTH", "STRUM", "PICK", "TUNING"}) {
            if (!StartsNoCase(word, name))
                continue;
            std::size_t q = e;
            bool colon = false;
            while (q != last && (text[q] == ' ' || text[q] == ':')) {
                colon |= text[q] == ':';
                ++q;
            }
            if (colon) {
                std::size_t v = q;
                while (static_cast<unsigned char>(text[v]) > 0x20 &&
                       static_cast<unsigned char>(text[v]) < 0x80)
                    ++v;
                if (name == "TUNING" && q < song.size())
                    v = q + TuningValueLength(song.substr(q));
                // The sentinel is no part of a value.
                const std::size_t from = std::min(q, song.size());
                const std::string value = text.substr(from, std::min(v, song.size()) - from);
                next = v;
                if (name == "TEMPO")
                    result.tempo = LeadingInteger(value);
                else if (name == "CHORDLENGTH")
                    result.chordLength = LeadingInteger(value);
                else if (name == "CAPO")
                    result.capo = value, result.capoValue = TextSpan{from, std::min(v, song.size())};
                else if (name == "TUNING")
                    result.tuning = value;
                else if (name == "STRUM")
                    result.strumPatterns[std::string(word.substr(5))] = value;
                else
                    result.pickPatterns[std::string(word.substr(4))] = value;
            } else if (name == "STRUM") {
                result.strumUses.push_back({std::string(word.substr(5)), p});
            } else if (name == "PICK") {
                result.pickUses.push_back({std::string(word.substr(4)), p});
            }
            break;
        }

        if (const auto cell = CellOfWord(RootPartOf(word, text[e]), cells)) {
            ChordRecord chord;
            const std::string name = ReplaceMin(std::string(word));
            chord.name = name;
            chord.start = p;
            chord.end = e;
            chord.root = *cell % 12;
            chord.minor = *cell >= 48;
            std::size_t mark = e;
            next = e + 1;
            if (text[e] == '/' && e != last) {
                std::size_t b = e + 1;
                while (std::string_view("ABCDEFG#b").find(text[b]) != std::string_view::npos)
                    ++b;
                if (b > e + 1) {
                    chord.bass = text.substr(e + 1, b - e - 1);
                    chord.end = b;
                    mark = b;
                    next = b;
                }
            }
            if (text[mark] == '.' || text[mark] == '/') {
                std::size_t r = mark;
                while (text[r] == text[mark])
                    ++r;
                chord.duration = static_cast<int>(1 + r - mark);
                next = r;
            }
            ++result.cellCounts[*cell];
            bool listed = false;
            for (const std::string& used : result.chordsUsed)
                listed = listed || SameNoCase(used, name);
            if (!listed)
                result.chordsUsed.push_back(name);
            result.chords.push_back(chord);
        }
        if (e == last)
            break;
        p = next;
    }
    return result;
}

inline std::string Transpose(std::string_view song, int shift, std::string_view cells)
{
    const std::string text = std::string(song) + "  PADDING  ";
    const OwnLines own = ReadOwnLines(song);
    std::string out;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = p;
        while (e < text.size() && !EndsWord(static_cast<unsigned char>(text[e])))
            ++e;
        const std::string_view word = std::string_view(text).substr(p, e - p);
        // The notes of a tuning line are kept as they are.
        if (StartsNoCase(word, "TUNING") && e < song.size()) {
            std::size_t q = e;
            bool colon = false;
            while (q < song.size() && (text[q] == ' ' || text[q] == ':')) {
                colon |= text[q] == ':';
                ++q;
            }
            const std::size_t length = colon ? TuningValueLength(song.substr(q)) : 0;
            if (length > 0) {
                out += text.substr(p, q + length - p);
                p = q + length;
                continue;
            }
        }
        const std::string_view root = RootPartOf(word, e < text.size() ? text[e] : ' ');
        const std::optional<int> cell = own.LineEndAt(p, true) != 0 ? std::nullopt : CellOfWord(root, cells);
        if (cell) {
            out += ShiftedName(*cell, shift);
            out += word.substr(root.size());
        } else {
            out += word;
        }
        if (e < text.size()) {
            if (text[e] == '\n' && (e == 0 || text[e - 1] != '\r'))
                out += '\r';
            out += text[e];
        }
        p = e + 1;
    }
    return out.substr(0, out.size() - 11);
}

// A chord line, token by token and word by word.
inline bool IsChordSuffix(std::string_view text)
{
    // Any way of cutting the text into the pieces of a suffix will do.
    std::vector<bool> reachable(text.size() + 1, false);
    reachable[0] = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!reachable[i])
            continue;
        if (std::string_view("0123456789#b+mM").find(text[i]) != std::string_view::npos)
            reachable[i + 1] = true;
        for (std::string_view word : {"sus", "maj", "min", "dim", "aug", "add"})
            if (text.substr(i, 3) == word)
                reachable[i + 3] = true;
    }
    return reachable[text.size()];
}

inline bool IsChordLineWord(std::string_view word, char ending, std::string_view cells, bool& chord)
{
    if (word.find_first_not_of('%') == std::string_view::npos)
        return true; // empty, or a run of '%'
    const bool x = word.front() == 'x' || word.front() == 'X';
    const bool countFirst = word.back() == 'x' || word.back() == 'X';
    const std::string_view count = x ? word.substr(1) : word.substr(0, word.size() - 1);
    if (x != countFirst && !count.empty() && count.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    if (CellOfWord(RootPartOf(word, ending), cells)) {
        chord = true;
        return true;
    }
    return IsChordSuffix(word);
}

inline std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t p = 0;
    while (p < line.size()) {
        if (line[p] == ' ' || line[p] == '\t') {
            ++p;
            continue;
        }
        std::size_t e = p;
        while (e < line.size() && line[e] != ' ' && line[e] != '\t')
            ++e;
        tokens.push_back(line.substr(p, e - p));
        p = e;
    }
    return tokens;
}

inline bool IsChordLine(std::string_view line, std::string_view cells)
{
    bool chord = false;
    for (std::string_view token : Tokens(line)) {
        for (char c : token)
            if (c < 0x21 || c > 0x7E || c == '[' || c == ']' || c == '{' || c == '}')
                return false;
        std::size_t p = 0;
        for (;;) {
            std::size_t e = p;
            while (e < token.size() && !EndsWord(static_cast<unsigned char>(token[e])))
                ++e;
            if (!IsChordLineWord(token.substr(p, e - p), e < token.size() ? token[e] : ' ', cells, chord))
                return false;
            if (e >= token.size())
                break;
            p = e + 1;
        }
    }
    return chord;
}

// The items of a line for its layout: tokens and tabs, each with its column counted from the
// start of the line or from just after the tab before it.
struct LineItem
{
    std::size_t column;
    std::string text;
};

inline std::vector<LineItem> LineItems(std::string_view line, std::size_t& trailingSpaces)
{
    std::vector<LineItem> items;
    std::size_t segment = 0;
    std::size_t p = 0;
    while (p < line.size()) {
        if (line[p] == ' ') {
            ++p;
        } else if (line[p] == '\t') {
            items.push_back({p - segment, "\t"});
            segment = ++p;
        } else {
            std::size_t e = p;
            while (e < line.size() && line[e] != ' ' && line[e] != '\t')
                ++e;
            items.push_back({p - segment, std::string(line.substr(p, e - p))});
            p = e;
        }
    }
    trailingSpaces = 0;
    while (trailingSpaces < line.size() && line[line.size() - 1 - trailingSpaces] == ' ')
        ++trailingSpaces;
    if (items.empty())
        trailingSpaces = line.size();
    return items;
}

inline std::string KeepColumns(std::string_view before, std::string_view after)
{
    std::size_t trailing = 0;
    std::size_t unused = 0;
    const std::vector<LineItem> old = LineItems(before, trailing);
    const std::vector<LineItem> now = LineItems(after, unused);
    if (old.size() != now.size())
        return std::string(after);
    std::string out;
    std::size_t segment = 0; // where the text after the last tab begins in `out`
    for (std::size_t k = 0; k < old.size(); ++k) {
        const bool tab = old[k].text == "\t";
        if (tab != (now[k].text == "\t"))
            return std::string(after);
        const bool bothTokens = k > 0 && !tab && old[k - 1].text != "\t";
        const std::size_t column = std::max(old[k].column, out.size() - segment + (bothTokens ? 1 : 0));
        out += std::string(segment + column - out.size(), ' ') + now[k].text;
        if (tab)
            segment = out.size();
    }
    return out + std::string(trailing, ' ');
}

// The transposition line by line, each chord line laid out in its old columns when keepColumns
// is set; line feeds as CR LF, or every line end as it stands when asWritten is set.
inline std::string Transpose(std::string_view song, int shift, std::string_view cells, bool keepColumns,
                             bool asWritten)
{
    std::string out;
    std::size_t p = 0;
    for (;;) {
        const std::size_t lineFeed = song.find('\n', p);
        const std::size_t end = lineFeed == std::string_view::npos ? song.size() : lineFeed;
        const bool pair = lineFeed != std::string_view::npos && end > p && song[end - 1] == '\r';
        const std::string_view line = song.substr(p, end - p - (pair ? 1 : 0));
        const std::string moved = Transpose(line, shift, cells);
        out += keepColumns && IsChordLine(line, cells) ? KeepColumns(line, moved) : moved;
        if (lineFeed == std::string_view::npos)
            return out;
        out += asWritten && !pair ? "\n" : "\r\n";
        p = lineFeed + 1;
    }
}

} // namespace fw::reference
