/*
 * Runs the commands that analyse or rewrite the text of one song: scan, transpose, lower, key and
 * numbers. Each loads its input into a SongText and works on views into it, so that object has to
 * outlive the work. Scan, key and numbers (unless it turns numbers back into chords) fill a
 * SongAnalysis through ScanSong and read it only after the call returns; scan also writes chords
 * from the callback during the call. Transpose and lower need no analysis and rewrite the text in
 * pieces that end at line feeds. Bad arguments end in a UsageError, and the Command constants at
 * the end tie names and usage texts to the functions.
 */
#include "command.h"
#include "engine/chord_numbers.h"
#include "engine/key.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "json_writer.h"
#include "option_values.h"
#include "song_text.h"
#include "standard_output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw::tool {
namespace {

// Writes the table as one JSON object with the pattern names as keys, in the order the table
// yields them. The separator is empty before the first pair and a comma afterwards, so an empty
// table gives {}.
void WritePatterns(JsonWriter& out, const PatternTable& patterns)
{
    out.Raw("{");
    const char* separator = "";
    for (const auto& [name, pattern] : patterns) {
        out.Raw(separator);
        out.String(name);
        out.Raw(":");
        out.String(pattern);
        separator = ",";
    }
    out.Raw("}");
}

// Uses go into an array and not an object keyed by name, because the same pattern can be used at
// several offsets and each use must keep its own entry.
void WriteUses(JsonWriter& out, const std::vector<PatternUse>& uses)
{
    out.Raw("[");
    const char* separator = "";
    for (const PatternUse& use : uses) {
        out.Raw(separator);
        out.Raw("{\"name\":");
        out.String(use.name);
        out.Raw(",\"offset\":");
        out.Number(static_cast<long long>(use.offset));
        out.Raw("}");
        separator = ",";
    }
    out.Raw("]");
}

// One chord record, written in one go: a songbook has hundreds of thousands.
void WriteChord(JsonWriter& out, const ChordRecord& chord)
{
    using W = JsonWriter;
    // The claim must cover the longest record: both strings, the four numbers start, end, root and
    // duration, and the fixed text. The fixed text comes to 67 characters with "minor":false,
    // within the 96 allowed. A new field needs its room added here, since the Put calls below are
    // given no limit.
    char* at = out.Claim(W::StringRoom(chord.name) + W::StringRoom(chord.bass) + 4 * W::kNumberRoom + 96);
    at = W::PutString(W::Put(at, "{\"name\":"), chord.name);
    at = W::PutString(W::Put(at, ",\"bass\":"), chord.bass);
    at = W::PutNumber(W::Put(at, ",\"start\":"), static_cast<long long>(chord.start));
    at = W::PutNumber(W::Put(at, ",\"end\":"), static_cast<long long>(chord.end));
    at = W::PutNumber(W::Put(at, ",\"root\":"), chord.root);
    at = W::PutNumber(W::Put(at, ",\"duration\":"), chord.duration);
    // Each Put returns the place after what it wrote, which is where the next one starts; the last
    // such place tells the writer how much of the claimed room was used.
    out.Commit(W::Put(at, chord.minor ? ",\"minor\":true}" : ",\"minor\":false}"));
}

// The analysis as one JSON object, written as the scan goes: the chords as they are found, then
// everything else.
int RunScan(Args args)
{
    const SongText song(SingleFile(args, "scan"));
    const std::string_view text = song.View();
    JsonWriter out;
    out.Raw("{\"chords\":[");
    // Lives outside the callback because chords arrive in batches. With batches of two and one,
    // the third chord still needs a comma before it, which a flag local to the callback would
    // miss.
    bool first = true;
    SongAnalysis analysis;
    ScanSong(text, analysis, [&](std::span<const ChordRecord> chords) {
        for (const ChordRecord& chord : chords) {
            if (!first)
                out.Raw(",");
            first = false;
            WriteChord(out, chord);
        }
    });
    // Closes the array opened before the scan, so it can only follow once ScanSong has returned
    // and no more chords can come. The analysis fields are read from here on for the same reason.
    out.Raw("],\"chordsUsed\":[");
    const char* separator = "";
    for (const std::string& name : analysis.chordsUsed) {
        out.Raw(separator);
        out.String(name);
        separator = ",";
    }
    out.Raw("],\"cellCounts\":[");
    // Reset, or the first count would be preceded by a comma left over from the names.
    separator = "";
    for (int count : analysis.cellCounts) {
        out.Raw(separator);
        out.Number(count);
        separator = ",";
    }
    out.Raw("],\"tempo\":");
    out.Number(analysis.tempo);
    out.Raw(",\"chordLength\":");
    out.Number(analysis.chordLength);
    out.Raw(",\"capo\":");
    out.String(analysis.capo);
    out.Raw(",\"strumPatterns\":");
    WritePatterns(out, analysis.strumPatterns);
    out.Raw(",\"pickPatterns\":");
    WritePatterns(out, analysis.pickPatterns);
    out.Raw(",\"strumUses\":");
    WriteUses(out, analysis.strumUses);
    out.Raw(",\"pickUses\":");
    WriteUses(out, analysis.pickUses);
    out.Raw(",\"title\":");
    out.String(analysis.title);
    out.Raw(",\"declaredKey\":");
    out.String(analysis.declaredKey);
    const int key = SongKey(analysis);
    out.Raw(",\"key\":");
    out.Number(key);
    out.Raw(",\"keyName\":");
    out.String(KeyName(key));
    out.Raw("}\n");
    out.Finish();
    return 0;
}

// Calls `write` with the text in pieces of about a megabyte that each end after a line feed (or
// with the text). A line feed ends every word and pattern of the transposition, so the pieces,
// transposed one by one, give the transposed text, without holding all of it.
template <typename Write> void InLinePieces(std::string_view text, Write write)
{
    // A piece is at least this long, except the last: the search for a line feed starts at this
    // distance and goes forward. If the size were 10 and the next line feed stood at 14, the first
    // piece would be 0 to 14 inclusive and the second would start at 15. A text with no further
    // line feed goes out as one piece, whatever its length, and an empty text never calls `write`.
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = std::min(text.size(), from + kPiece);
        if (to < text.size()) {
            const std::size_t lineFeed = text.find('\n', to);
            to = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
        }
        write(text.substr(from, to - from));
        from = to;
    }
}

// Accepts a whole number with an optional sign, such as 3, +3 or -2.
long long ParseShift(std::string_view text)
{
    long long shift = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars reads a minus sign but no plus sign, so a plus is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, shift);
    // Three cases are refused: nothing left to read (an empty text or a lone +), a number that
    // does not fit a long long, and characters after the number, as in 3x.
    if (begin == end || error != std::errc() || stop != end)
        throw UsageError("transpose: the shift '" + std::string(text) + "' is not a whole number");
    return shift;
}

// The operands of a command, with the options it knows (each a flag, or one that takes a value)
// taken out. A negative number is an operand; "--" ends the options, so that a file named -x can
// follow.
struct Operands
{
    // These are views of the arguments and not copies, so the arguments must outlive the Operands.
    std::vector<std::string_view> words;
    std::vector<std::pair<std::string_view, std::string_view>> options; // name, value ("" for a flag)

    bool Has(std::string_view name) const
    {
        return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
    }
    // Gives the value of the first occurrence when an option is repeated. An absent option and a
    // flag both give an empty view, so ask Has first where the difference matters.
    std::string_view Value(std::string_view name) const
    {
        for (const auto& [option, value] : options)
            if (option == name)
                return value;
        return {};
    }
};

Operands ReadOperands(Args args, std::string_view command, std::initializer_list<std::string_view> flags,
                      std::initializer_list<std::string_view> valued)
{
    Operands operands;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnd && arg == "--") {
            // The test needs a second character, so a lone - stays an operand and can mean
            // standard input. The digit test lets -3 through as a shift, while -x is looked up as
            // an option. Once -- has been seen, everything is an operand, even another --.
            optionsEnd = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            if (std::find(flags.begin(), flags.end(), arg) != flags.end())
                operands.options.emplace_back(arg, "");
            else if (std::find(valued.begin(), valued.end(), arg) != valued.end())
                operands.options.emplace_back(arg, OptionValue(args, i));
            else
                throw UsageError(std::string(command) + ": unknown option '" + std::string(arg) + "'");
        } else {
            operands.words.push_back(arg);
        }
    }
    return operands;
}

int RunTranspose(Args args)
{
    const Operands operands = ReadOperands(args, "transpose", {"--keep-columns"}, {});
    if (operands.words.empty())
        throw UsageError("transpose: missing shift N");
    // The shift is parsed before the file is asked for, so a call with only a file name is told
    // that its shift is not a number, and a call with only a shift that FILE is missing.
    const long long shift = ParseShift(operands.words[0]);
    if (operands.words.size() < 2)
        throw UsageError("transpose: missing FILE");
    if (operands.words.size() > 2)
        throw UsageError("transpose: unexpected argument '" + std::string(operands.words[2]) + "'");
    const SongText song(operands.words[1]);
    // A song whose line ends are all line feeds keeps them; any other gets CR LF.
    const TransposeOptions options{operands.Has("--keep-columns"), LineEndsOf(song.View())};
    // The options, line ends included, are settled once from the whole song. Judged piece by
    // piece, a song whose first CR LF comes in its second piece would get plain line feeds in the
    // first and mixed line ends overall.
    InLinePieces(song.View(),
                 [&](std::string_view piece) { WriteStandardOutput(TransposeText(piece, shift, options)); });
    return 0;
}

int RunLower(Args args)
{
    const SongText song(SingleFile(args, "lower"));
    // Taken from the whole song before it is cut, so that every piece is written with the same
    // line ends.
    const LineEnds lineEnds = LineEndsOf(song.View());
    InLinePieces(song.View(), [&](std::string_view piece) {
        WriteStandardOutput(ReplaceLowerCaseChords(piece, lineEnds));
    });
    return 0;
}

// An empty result means only that the option was not given; a name that is no key throws, so
// callers need not tell the two apart.
std::optional<int> KeyOption(const Operands& operands, std::string_view option)
{
    if (!operands.Has(option))
        return std::nullopt;
    const std::string_view name = operands.Value(option);
    const std::optional<int> key = KeyOfName(name);
    if (!key)
        throw UsageError("numbers: " + std::string(option) + " '" + std::string(name) +
                         "' is not a key (C, F#, Bb, Em ...)");
    return key;
}

int RunNumbers(Args args)
{
    const Operands operands = ReadOperands(args, "numbers", {"--roman"}, {"--key", "--to-key"});
    if (operands.words.empty())
        throw UsageError("numbers: missing FILE");
    if (operands.words.size() > 1)
        throw UsageError("numbers: unexpected argument '" + std::string(operands.words[1]) + "'");
    const std::optional<int> toKey = KeyOption(operands, "--to-key");
    const std::optional<int> fromKey = KeyOption(operands, "--key");
    // Chords in a new key are made from the numbers alone, so a source key or a numeral style
    // would have no effect; the combination is refused before the file is read.
    if (toKey && (fromKey || operands.Has("--roman")))
        throw UsageError("numbers: --to-key reads numbers of either style, in no key of their own");
    const SongText song(operands.words[0]);
    if (toKey) {
        // The key goes along both as a number and as typed, since the number alone cannot tell
        // spellings such as F# and Gb apart.
        WriteStandardOutput(ChordsFromNumbers(song.View(), *toKey, operands.Value("--to-key")));
        return 0;
    }
    SongAnalysis analysis;
    // The callback does nothing because only the totals in the analysis matter here, not the
    // single chords.
    ScanSong(song.View(), analysis, [](std::span<const ChordRecord>) {});
    // A key from --key wins over the song's own. It is tested as an optional and not by its value,
    // because C is key 0 and would otherwise count as not given.
    const int key = fromKey ? *fromKey : SongKey(song.View(), analysis.cellCounts);
    WriteStandardOutput(WriteChordNumbers(
        song.View(), key, operands.Has("--roman") ? NumberStyle::Roman : NumberStyle::Nashville));
    return 0;
}

int RunKey(Args args)
{
    const SongText song(SingleFile(args, "key"));
    SongAnalysis analysis;
    ScanSong(song.View(), analysis, [](std::span<const ChordRecord>) {});
    // Uses the same SongKey call on the analysis as scan does, so both commands report the same
    // key for a song.
    const int key = SongKey(analysis);
    WriteStandardOutput(std::to_string(key) + "\t" + std::string(KeyName(key)) + "\n");
    return 0;
}

} // namespace

extern const Command kScanCommand{
    "scan",
    "usage: fretwise-tool scan FILE\n"
    "Finds every chord of the song and prints the analysis as one JSON object: chords (name, bass,\n"
    "start, end, root, duration, minor), chordsUsed, cellCounts, tempo, chordLength, capo, the strum\n"
    "and pick patterns and their uses, title, declaredKey, and the song's key. FILE may be - for\n"
    "standard input.\n",
    RunScan};

// N comes before FILE, the order in which RunTranspose reads its operands. A negative N needs no
// -- before it, as ReadOperands takes a dash followed by a digit for an operand.
extern const Command kTransposeCommand{
    "transpose",
    "usage: fretwise-tool transpose [--keep-columns] N FILE\n"
    "Writes the song with every chord moved by N semitones (negative moves down). New names are\n"
    "C C# D Eb E F F# G G# A Bb B. A song whose line ends are all line feeds keeps them; in any\n"
    "other, line feeds come out as CR LF.\n"
    "  --keep-columns  keep each chord of a chord line (chords, bars and repeat marks only)\n"
    "                  above the syllable it stood over: a longer name takes the blanks after\n"
    "                  it, and only a chord it would touch moves, to one blank after it\n",
    RunTranspose};

extern const Command kLowerCommand{
    "lower",
    "usage: fretwise-tool lower FILE\n"
    "Writes the song with chords typed in lower case (am f c g) replaced by\n"
    "their standard names (Am F C G), with line ends as transpose writes them.\n",
    RunLower};

extern const Command kKeyCommand{"key",
                                 "usage: fretwise-tool key FILE\n"
                                 "Prints the song's key: the number (0 = C to 11 = B), a tab and its name.\n"
                                 "The key of a {key: ...} line comes before the key the chords suggest.\n",
                                 RunKey};

// The two usage lines mirror the split in RunNumbers: --to-key excludes --roman and --key.
extern const Command kNumbersCommand{
    "numbers",
    "usage: fretwise-tool numbers [--roman] [--key KEY] FILE\n"
    "       fretwise-tool numbers --to-key KEY FILE\n"
    "Writes the song with the chords of its chord lines and its inline chords ([C]) as numbers of\n"
    "its key, the key its key line names ({key: G}, Key: G) or else the detected one: Nashville\n"
    "numbers (1 4 5 6m, 5/7 for G/B in C, b7 for Bb in C), or Roman numerals with --roman (I IV V\n"
    "vi). Chord lines keep their columns; everything else is written as it is.\n"
    "  --key KEY     number the chords in KEY (C, F#, Bb, Em ...) instead\n"
    "  --to-key KEY  the other way: write the numbers of FILE (either style) as chords in KEY,\n"
    "                and name KEY in its key line\n",
    RunNumbers};

} // namespace fw::tool
