#include "command.h"
#include "engine/key.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "json_writer.h"
#include "song_text.h"
#include "standard_output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace fw::tool {
namespace {

std::string_view SingleFile(Args args, std::string_view command)
{
    for (std::string_view arg : args)
        if (arg.size() > 1 && arg.front() == '-')
            throw UsageError(std::string(command) + ": unknown option '" + std::string(arg) + "'");
    if (args.empty())
        throw UsageError(std::string(command) + ": missing FILE");
    if (args.size() > 1)
        throw UsageError(std::string(command) + ": unexpected argument '" + std::string(args[1]) + "'");
    return args[0];
}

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
    char* at = out.Claim(W::StringRoom(chord.name) + W::StringRoom(chord.bass) + 4 * W::kNumberRoom + 96);
    at = W::PutString(W::Put(at, "{\"name\":"), chord.name);
    at = W::PutString(W::Put(at, ",\"bass\":"), chord.bass);
    at = W::PutNumber(W::Put(at, ",\"start\":"), static_cast<long long>(chord.start));
    at = W::PutNumber(W::Put(at, ",\"end\":"), static_cast<long long>(chord.end));
    at = W::PutNumber(W::Put(at, ",\"root\":"), chord.root);
    at = W::PutNumber(W::Put(at, ",\"duration\":"), chord.duration);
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
    out.Raw("],\"chordsUsed\":[");
    const char* separator = "";
    for (const std::string& name : analysis.chordsUsed) {
        out.Raw(separator);
        out.String(name);
        separator = ",";
    }
    out.Raw("],\"cellCounts\":[");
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

long long ParseShift(std::string_view text)
{
    long long shift = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, shift);
    if (begin == end || error != std::errc() || stop != end)
        throw UsageError("transpose: the shift '" + std::string(text) + "' is not a whole number");
    return shift;
}

int RunTranspose(Args args)
{
    if (args.empty())
        throw UsageError("transpose: missing shift N");
    const long long shift = ParseShift(args[0]);
    const SongText song(SingleFile(args.subspan(1), "transpose"));
    InLinePieces(song.View(),
                 [&](std::string_view piece) { WriteStandardOutput(TransposeText(piece, shift)); });
    return 0;
}

int RunLower(Args args)
{
    const SongText song(SingleFile(args, "lower"));
    InLinePieces(song.View(),
                 [](std::string_view piece) { WriteStandardOutput(ReplaceLowerCaseChords(piece)); });
    return 0;
}

int RunKey(Args args)
{
    const SongText song(SingleFile(args, "key"));
    SongAnalysis analysis;
    ScanSong(song.View(), analysis, [](std::span<const ChordRecord>) {});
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

extern const Command kTransposeCommand{
    "transpose",
    "usage: fretwise-tool transpose N FILE\n"
    "Writes the song with every chord moved by N semitones (negative moves down). New names are\n"
    "C C# D Eb E F F# G G# A Bb B; line feeds come out as CR LF.\n",
    RunTranspose};

extern const Command kLowerCommand{"lower",
                                   "usage: fretwise-tool lower FILE\n"
                                   "Writes the song with chords typed in lower case (am f c g) replaced by\n"
                                   "their standard names (Am F C G).\n",
                                   RunLower};

extern const Command kKeyCommand{"key",
                                 "usage: fretwise-tool key FILE\n"
                                 "Prints the song's key: the number (0 = C to 11 = B), a tab and its name.\n"
                                 "The key of a {key: ...} line comes before the key the chords suggest.\n",
                                 RunKey};

} // namespace fw::tool
