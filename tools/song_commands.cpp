#include "command.h"
#include "engine/key.h"
#include "engine/song_analysis.h"
#include "engine/transposition.h"
#include "json_text.h"
#include "song_input.h"
#include "standard_output.h"

#include <charconv>
#include <string>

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

void AppendPatterns(std::string& out, const PatternTable& patterns)
{
    out.push_back('{');
    const char* separator = "";
    for (const auto& [name, pattern] : patterns) {
        out += separator;
        AppendJsonString(out, name);
        out.push_back(':');
        AppendJsonString(out, pattern);
        separator = ",";
    }
    out.push_back('}');
}

void AppendUses(std::string& out, const std::vector<PatternUse>& uses)
{
    out.push_back('[');
    const char* separator = "";
    for (const PatternUse& use : uses) {
        out += separator;
        out += "{\"name\":";
        AppendJsonString(out, use.name);
        out += ",\"offset\":" + std::to_string(use.offset) + "}";
        separator = ",";
    }
    out.push_back(']');
}

std::string AnalysisJson(const SongAnalysis& song)
{
    std::string out = "{\"chords\":[";
    out.reserve(song.chords.size() * 96 + 1024);
    const char* separator = "";
    for (const ChordRecord& chord : song.chords) {
        out += separator;
        out += "{\"name\":";
        AppendJsonString(out, chord.name);
        out += ",\"bass\":";
        AppendJsonString(out, chord.bass);
        out += ",\"start\":" + std::to_string(chord.start);
        out += ",\"end\":" + std::to_string(chord.end);
        out += ",\"root\":" + std::to_string(chord.root);
        out += ",\"duration\":" + std::to_string(chord.duration);
        out += chord.minor ? ",\"minor\":true}" : ",\"minor\":false}";
        separator = ",";
    }
    out += "],\"chordsUsed\":[";
    separator = "";
    for (const std::string& name : song.chordsUsed) {
        out += separator;
        AppendJsonString(out, name);
        separator = ",";
    }
    out += "],\"cellCounts\":[";
    separator = "";
    for (int count : song.cellCounts) {
        out += separator;
        out += std::to_string(count);
        separator = ",";
    }
    out += "],\"tempo\":" + std::to_string(song.tempo);
    out += ",\"chordLength\":" + std::to_string(song.chordLength);
    out += ",\"capo\":";
    AppendJsonString(out, song.capo);
    out += ",\"strumPatterns\":";
    AppendPatterns(out, song.strumPatterns);
    out += ",\"pickPatterns\":";
    AppendPatterns(out, song.pickPatterns);
    out += ",\"strumUses\":";
    AppendUses(out, song.strumUses);
    out += ",\"pickUses\":";
    AppendUses(out, song.pickUses);
    const int key = DetectKey(song.cellCounts);
    out += ",\"key\":" + std::to_string(key) + ",\"keyName\":";
    AppendJsonString(out, KeyName(key));
    out += "}\n";
    return out;
}

int RunScan(Args args)
{
    const std::string text = ReadSongText(SingleFile(args, "scan"));
    WriteStandardOutput(AnalysisJson(ScanSong(text)));
    return 0;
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
    const std::string text = ReadSongText(SingleFile(args.subspan(1), "transpose"));
    WriteStandardOutput(TransposeText(text, shift));
    return 0;
}

int RunLower(Args args)
{
    const std::string text = ReadSongText(SingleFile(args, "lower"));
    WriteStandardOutput(ReplaceLowerCaseChords(text));
    return 0;
}

int RunKey(Args args)
{
    const std::string text = ReadSongText(SingleFile(args, "key"));
    const int key = DetectKey(ScanSong(text).cellCounts);
    WriteStandardOutput(std::to_string(key) + "\t" + std::string(KeyName(key)) + "\n");
    return 0;
}

} // namespace

extern const Command kScanCommand{
    "scan",
    "usage: fretwise-tool scan FILE\n"
    "Finds every chord of the song and prints the analysis as one JSON object: chords (name, bass,\n"
    "start, end, root, duration, minor), chordsUsed, cellCounts, tempo, chordLength, capo, the strum\n"
    "and pick patterns and their uses, and the detected key. FILE may be - for standard input.\n",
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
                                 "Prints the detected key's number (0 = C to 11 = B), a tab and its name.\n",
                                 RunKey};

} // namespace fw::tool
