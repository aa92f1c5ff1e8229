#include "chord_numbers.h"

#include "chord_lines.h"
#include "key.h"

#include <algorithm>

namespace fw {
namespace {

constexpr std::array<std::string_view, 12> kNashvilleDegrees{"1",  "b2", "2",  "b3", "3",  "4",
                                                             "#4", "5",  "b6", "6",  "b7", "7"};
constexpr std::array<std::string_view, 12> kRomanDegrees{"I",   "bII", "II",  "bIII", "III",  "IV",
                                                         "#IV", "V",   "bVI", "VI",   "bVII", "VII"};
// Semitones above the key of the seven degrees, 1 to 7.
constexpr std::array<int, 7> kDegreeSemitones{0, 2, 4, 5, 7, 9, 11};
// The Roman numerals, longest first, so that IV is not read as I.
constexpr std::array<std::pair<std::string_view, int>, 7> kNumerals{
    {{"VII", 7}, {"III", 3}, {"VI", 6}, {"IV", 4}, {"II", 2}, {"V", 5}, {"I", 1}}};

int Wrap(int pitch)
{
    return ((pitch % 12) + 12) % 12;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsSuffix(std::string_view rest)
{
    return ChordSuffixLength(rest) == rest.size();
}

// The rest of a chord that has a number: a chord suffix without a run of three digits, which
// would make its number a number of another kind (the frets of |244222|).
bool IsNumberSuffix(std::string_view rest)
{
    std::size_t digits = 0;
    for (char c : rest) {
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits == 3)
            return false;
    }
    return IsSuffix(rest);
}

std::string_view OutputName(int pitch, bool minor)
{
    const std::string_view row = minor ? kOutputMinorRow : kOutputMajorRow;
    std::string_view cell = row.substr(static_cast<std::size_t>(Wrap(pitch)) * kCellWidth, kCellWidth);
    return cell.substr(0, cell.find(' '));
}

// A chord word: its root's pitch class and quality, and where its rest begins.
struct Root
{
    int pitch = 0;
    bool minor = false;
    std::size_t restStart = 0;
};

// The chord a word (which `ending` ended) names, when its rest is the suffix of one with a number.
std::optional<Root> ChordOfWord(std::string_view word, char ending)
{
    const std::size_t length = RootPartLength(word, ending, kCellWidth);
    const std::optional<int> cell = LookupTable::Normal().RootCell(word.substr(0, length));
    if (!cell || !IsNumberSuffix(word.substr(length)))
        return std::nullopt;
    return Root{PitchClassOfCell(*cell), IsMinorCell(*cell), length};
}

// The chord a number names in `key`: a Nashville degree (b7, 6m7, 4maj7) or a Roman one (bVII,
// vi7, IVmaj7), with a rest that such a chord may have.
std::optional<Root> ChordOfNumber(std::string_view word, int key)
{
    std::size_t at = 0;
    int accidental = 0;
    if (!word.empty() && (word[0] == 'b' || word[0] == '#')) {
        accidental = word[0] == 'b' ? -1 : 1;
        at = 1;
    }
    if (at >= word.size())
        return std::nullopt;
    Root root;
    if (word[at] >= '1' && word[at] <= '7') {
        root.pitch = kDegreeSemitones[static_cast<std::size_t>(word[at] - '1')];
        ++at;
        // An m that begins maj or min is the rest's, as in a chord's root part.
        const std::string_view after = word.substr(at);
        if (!after.empty() && after[0] == 'm' && !after.starts_with("maj") && !after.starts_with("min")) {
            root.minor = true;
            ++at;
        }
    } else {
        const bool lower = word[at] == 'i' || word[at] == 'v';
        bool found = false;
        for (const auto& [numeral, degree] : kNumerals) {
            std::string written(numeral);
            if (lower)
                std::transform(written.begin(), written.end(), written.begin(),
                               [](char c) { return static_cast<char>(c - 'A' + 'a'); });
            if (word.substr(at).starts_with(written)) {
                root.pitch = kDegreeSemitones[static_cast<std::size_t>(degree - 1)];
                root.minor = lower;
                at += written.size();
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    if (!IsNumberSuffix(word.substr(at)))
        return std::nullopt;
    root.pitch = Wrap(key + root.pitch + accidental);
    root.restStart = at;
    return root;
}

bool IsRepeatOrPercent(std::string_view word)
{
    if (word.find_first_not_of('%') == std::string_view::npos)
        return true;
    if (word.size() < 2)
        return false;
    const bool leading = word.front() == 'x' || word.front() == 'X';
    const bool trailing = word.back() == 'x' || word.back() == 'X';
    const std::string_view count = leading ? word.substr(1) : word.substr(0, word.size() - 1);
    return leading != trailing && count.find_first_not_of("0123456789") == std::string_view::npos;
}

// A word of a token: its place in the token and whether a chord may stand there.
struct Word
{
    std::size_t start;
    std::size_t end;
    bool chordPlace;
};

std::vector<Word> WordsOf(std::string_view token)
{
    std::vector<Word> words;
    for (std::size_t start = 0; start <= token.size();) {
        std::size_t end = start;
        while (end < token.size() && !IsWordEnd(static_cast<unsigned char>(token[end])))
            ++end;
        if (end > start) {
            // The first word, when the token begins with it or with a bracket or a bar before it,
            // as in (C) and |C (not in the tablature of E|--3--); and a bass note: a slash right
            // after a word a chord may stand in, as in G/B (not in --0/1--).
            const bool root = words.empty() && start <= 2 &&
                              token.substr(0, start).find_first_not_of("(|:") == std::string_view::npos;
            const bool bass = !words.empty() && words.back().chordPlace && words.back().end + 1 == start &&
                              token[start - 1] == '/';
            words.push_back({start, end, root || bass});
        }
        start = end + 1;
    }
    return words;
}

bool IsTokenByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F && c != '[' && c != ']' && c != '{' && c != '}';
}

// Rewrites the words of tokens: `convert` gives the new text of a word at a chord place, or
// nothing to keep it.
template <typename Convert> class TokenRewriter
{
public:
    explicit TokenRewriter(Convert convert) : m_convert(convert) {}

    // The token rewritten, and the words it rewrote (offsets in the token and in the result).
    std::string Rewrite(std::string_view token, std::vector<NumberedChord>* words)
    {
        std::string out;
        std::size_t copied = 0;
        for (const Word& word : WordsOf(token)) {
            if (!word.chordPlace)
                continue;
            const char ending = word.end < token.size() ? token[word.end] : ' ';
            const std::optional<std::string> replaced =
                m_convert(token.substr(word.start, word.end - word.start), ending,
                          word.start == 0 || token[word.start - 1] != '/');
            if (!replaced)
                continue;
            out.append(token.substr(copied, word.start - copied));
            const std::size_t at = out.size();
            out += *replaced;
            if (words != nullptr)
                words->push_back({word.start, word.end, at, out.size()});
            copied = word.end;
        }
        out.append(token.substr(copied));
        return out;
    }

private:
    Convert m_convert;
};

// Whether a line holds tokens only that `accepts` takes, and at least one word at a chord place
// that `counts` takes: a chord line, or a line of numbers.
template <typename Accepts, typename Counts>
bool IsLineOf(std::string_view line, Accepts accepts, Counts counts)
{
    bool counted = false;
    for (std::size_t i = 0; i < line.size();) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        const std::string_view token = line.substr(i, end - i);
        if (!std::all_of(token.begin(), token.end(), IsTokenByte))
            return false;
        for (const Word& word : WordsOf(token)) {
            const std::string_view text = token.substr(word.start, word.end - word.start);
            const char ending = word.end < token.size() ? token[word.end] : ' ';
            if (!accepts(text, ending))
                return false;
            counted = counted || (word.chordPlace && counts(text, ending));
        }
        i = end;
    }
    return counted;
}

// Rewrites a song line by line: chord places of the lines `isLine` takes, laid out in their old
// columns, and of every bracket that holds one token.
template <typename IsLine, typename Convert>
std::string RewriteSong(std::string_view text, IsLine isLine, Convert convert,
                        std::vector<NumberedChord>* placed)
{
    TokenRewriter<Convert> rewriter(convert);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::vector<NumberedChord> words;
    for (std::size_t lineStart = 0; lineStart <= text.size();) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::size_t contentEnd = lineEnd;
        if (lineEnd < text.size() && contentEnd > lineStart && text[contentEnd - 1] == '\r')
            --contentEnd;
        const std::string_view line = text.substr(lineStart, contentEnd - lineStart);
        const std::size_t outStart = out.size();
        if (isLine(line)) {
            // Every token rewritten, the blanks kept, then laid out in the old columns.
            std::string rewritten;
            std::vector<std::pair<std::size_t, std::vector<NumberedChord>>> tokens; // token start, its words
            for (std::size_t i = 0; i < line.size();) {
                if (IsBlank(line[i])) {
                    rewritten += line[i++];
                    continue;
                }
                std::size_t end = i;
                while (end < line.size() && !IsBlank(line[end]))
                    ++end;
                words.clear();
                rewritten += rewriter.Rewrite(line.substr(i, end - i), &words);
                tokens.emplace_back(i, words);
                i = end;
            }
            KeepColumns(line, rewritten, out);
            if (placed != nullptr) {
                // The tokens stand in the laid-out line in their order.
                std::size_t token = 0;
                for (std::size_t j = outStart; j < out.size() && token < tokens.size();) {
                    if (IsBlank(out[j])) {
                        ++j;
                        continue;
                    }
                    for (const NumberedChord& word : tokens[token].second)
                        placed->push_back({lineStart + tokens[token].first + word.sourceStart,
                                           lineStart + tokens[token].first + word.sourceEnd, j + word.start,
                                           j + word.end});
                    while (j < out.size() && !IsBlank(out[j]))
                        ++j;
                    ++token;
                }
            }
        } else {
            // Inline chords: a bracket that holds one token.
            std::size_t copied = 0;
            for (std::size_t open = line.find('['); open != std::string_view::npos;
                 open = line.find('[', open + 1)) {
                const std::size_t close = line.find(']', open + 1);
                if (close == std::string_view::npos)
                    break;
                const std::string_view inside = line.substr(open + 1, close - open - 1);
                if (inside.empty() || !std::all_of(inside.begin(), inside.end(), IsTokenByte))
                    continue;
                words.clear();
                const std::string rewritten = rewriter.Rewrite(inside, &words);
                if (words.empty())
                    continue;
                out.append(line.substr(copied, open + 1 - copied));
                const std::size_t at = out.size();
                out += rewritten;
                if (placed != nullptr)
                    for (const NumberedChord& word : words)
                        placed->push_back({lineStart + open + 1 + word.sourceStart,
                                           lineStart + open + 1 + word.sourceEnd, at + word.start,
                                           at + word.end});
                copied = close;
                open = close;
            }
            out.append(line.substr(copied));
        }
        out.append(text.substr(contentEnd, lineEnd - contentEnd));
        if (lineEnd == text.size())
            break;
        out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

bool IsChordWord(std::string_view word, char ending)
{
    const std::size_t length = RootPartLength(word, ending, kCellWidth);
    return LookupTable::Normal().RootCell(word.substr(0, length)).has_value();
}

// The value of a key line, where it stands in the line: "{key: G}" or "Key: G".
std::optional<std::pair<std::size_t, std::size_t>> KeyValueOf(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    const bool directive = i < line.size() && line[i] == '{';
    if (directive)
        ++i;
    if (line.size() - i < 3)
        return std::nullopt;
    for (std::size_t k = 0; k < 3; ++k)
        if ((line[i + k] | 0x20) != "key"[k])
            return std::nullopt;
    i += 3;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != ':')
        return std::nullopt;
    ++i;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    std::size_t end = i;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 0x20 && line[end] != '}')
        ++end;
    if (end == i)
        return std::nullopt;
    return std::make_pair(i, end);
}

} // namespace

std::optional<int> KeyOfName(std::string_view name)
{
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        return std::nullopt;
    static constexpr int kLetterPitch[7] = {9, 11, 0, 2, 4, 5, 7}; // A to G
    int pitch = kLetterPitch[name[0] - 'A'];
    std::size_t at = 1;
    if (at < name.size() && (name[at] == '#' || name[at] == 'b'))
        pitch += name[at++] == '#' ? 1 : -1;
    bool minor = false;
    if (at < name.size() && name[at] == 'm') {
        minor = true;
        ++at;
    }
    if (at != name.size())
        return std::nullopt;
    // A minor key is numbered as its relative major, three semitones up.
    return Wrap(pitch + (minor ? 3 : 0));
}

std::optional<std::string_view> KeyLineName(std::string_view text)
{
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (const auto value = KeyValueOf(line)) {
            const std::string_view name = line.substr(value->first, value->second - value->first);
            if (KeyOfName(name))
                return name;
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<int> KeyLineOf(std::string_view text)
{
    const std::optional<std::string_view> name = KeyLineName(text);
    return name ? KeyOfName(*name) : std::nullopt;
}

int SongKey(std::string_view text, const std::array<int, kCellCount>& cellCounts)
{
    if (const std::optional<int> key = KeyLineOf(text))
        return *key;
    return DetectKey(cellCounts);
}

std::string DegreeName(int root, bool minor, int key, NumberStyle style)
{
    const auto degree = static_cast<std::size_t>(Wrap(root - key));
    if (style == NumberStyle::Nashville)
        return std::string(kNashvilleDegrees[degree]) + (minor ? "m" : "");
    std::string name(kRomanDegrees[degree]);
    if (minor)
        for (std::size_t i = name[0] == 'b' || name[0] == '#' ? 1 : 0; i < name.size(); ++i)
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

std::string WriteChordNumbers(std::string_view text, int key, NumberStyle style,
                              std::vector<NumberedChord>* placed)
{
    auto convert = [key, style](std::string_view word, char ending,
                                bool rootPlace) -> std::optional<std::string> {
        const std::optional<Root> root = ChordOfWord(word, ending);
        if (!root)
            return std::nullopt;
        // A bass note is a Nashville number in either style: V/V would be another chord.
        const NumberStyle written = rootPlace ? style : NumberStyle::Nashville;
        return DegreeName(root->pitch, root->minor, key, written) + std::string(word.substr(root->restStart));
    };
    auto isLine = [](std::string_view line) { return IsChordLine(line); };
    return RewriteSong(text, isLine, convert, placed);
}

std::string ChordsFromNumbers(std::string_view text, int key, std::string_view keyName)
{
    auto convert = [key](std::string_view word, char, bool) -> std::optional<std::string> {
        const std::optional<Root> root = ChordOfNumber(word, key);
        if (!root)
            return std::nullopt;
        return std::string(OutputName(root->pitch, root->minor)) + std::string(word.substr(root->restStart));
    };
    auto isLine = [key](std::string_view line) {
        auto accepts = [key](std::string_view word, char ending) {
            return IsRepeatOrPercent(word) || IsSuffix(word) || IsChordWord(word, ending) ||
                   ChordOfNumber(word, key).has_value();
        };
        auto counts = [key](std::string_view word, char) { return ChordOfNumber(word, key).has_value(); };
        return IsLineOf(line, accepts, counts);
    };
    std::string chords = RewriteSong(text, isLine, convert, nullptr);
    // The key lines name the new key.
    std::string out;
    out.reserve(chords.size());
    for (std::size_t start = 0; start < chords.size();) {
        std::size_t end = chords.find('\n', start);
        end = end == std::string::npos ? chords.size() : end + 1;
        const std::string_view line = std::string_view(chords).substr(start, end - start);
        const auto value = KeyValueOf(line);
        if (value && KeyOfName(line.substr(value->first, value->second - value->first)))
            out.append(line.substr(0, value->first)).append(keyName).append(line.substr(value->second));
        else
            out.append(line);
        start = end;
    }
    return out;
}

} // namespace fw
