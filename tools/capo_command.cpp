// fretwise-tool capo: how hard a song is to play with the capo at each fret, easiest first.
#include "command.h"
#include "diagram/capo_advice.h"
#include "diagram/chord_shape.h"
#include "engine/song_analysis.h"
#include "json_text.h"
#include "option_values.h"
#include "song_text.h"
#include "standard_output.h"

#include <cstdio>
#include <string>

namespace fw::tool {
namespace {

// Keeps the order in which the positions come. The marked row is found by comparing its capo with
// the best one, not by taking the first row.
std::string AdviceTable(const CapoAdvice& advice)
{
    std::string out = std::string(kCapoTableHeader) + "\n";
    for (const CapoPosition& position : advice.positions)
        out += CapoTableRow(position, position.capo == advice.best) + "\n";
    return out;
}

// Builds the object by hand. Each separator is written in front of an element other than the
// first, so an empty list gives [] and no comma trails. One position with one chord gives
// {"best":2,"positions":[{"capo":2,"chords":["G"],"score":1}]}.
std::string AdviceJson(const CapoAdvice& advice)
{
    std::string out = "{\"best\":" + std::to_string(advice.best) + ",\"positions\":[";
    for (std::size_t i = 0; i < advice.positions.size(); ++i) {
        const CapoPosition& position = advice.positions[i];
        out += i > 0 ? ",{\"capo\":" : "{\"capo\":";
        out += std::to_string(position.capo) + ",\"chords\":[";
        for (std::size_t k = 0; k < position.chords.size(); ++k) {
            if (k > 0)
                out += ',';
            // Chord names are text from the song, so they go through the JSON string writer; the
            // numbers can be appended as they are.
            AppendJsonString(out, position.chords[k]);
        }
        out += "],\"score\":" + std::to_string(position.score) + "}";
    }
    out += "]}\n";
    return out;
}

// Reads the whole command line before opening the song, so a usage error is reported without
// touching the file. A repeated option replaces the earlier value, while a second FILE is an
// error.
int RunCapo(Args args)
{
    std::string_view path;
    int stretch = 4;
    Tuning tuning = StandardTuning();
    bool json = false;
    // OptionValue moves i past the value it returns, so the loop does not meet that value again as
    // an argument. A lone - is not an option here, since options need more than one character, and
    // becomes the path.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--stretch")
            stretch = IntegerOption(arg, OptionValue(args, i), 3, 6);
        else if (arg == "--tuning")
            tuning = TuningOption(arg, OptionValue(args, i));
        else if (arg == "--json")
            json = true;
        else if (arg.size() > 1 && arg.front() == '-')
            throw UsageError("capo: unknown option '" + std::string(arg) + "'");
        else if (!path.empty())
            throw UsageError("capo: unexpected argument '" + std::string(arg) + "'");
        else
            path = arg;
    }
    if (path.empty())
        throw UsageError("capo: missing FILE");

    const SongText song(path);
    const SongAnalysis analysis = ScanSong(song.View());
    // Ends with status 1 before anything reaches standard output.
    if (analysis.chords.empty()) {
        std::fprintf(stderr, "fretwise-tool: %s has no chords; no capo to advise\n",
                     std::string(path).c_str());
        return kExitFailure;
    }
    // The stretch is passed as an index from 0: 3 to 6 becomes 0 to 3, and the default 4 becomes
    // 1. The --tuning value is only the fallback for a song that names no tuning.
    const CapoAdvice advice = AdviseCapo(analysis, stretch - 3, TuningOfSong(analysis.tuning, tuning));
    WriteStandardOutput(json ? AdviceJson(advice) : AdviceTable(advice));
    return 0;
}

} // namespace

// A const at namespace scope is local to its source file by default; extern makes it visible to
// others.
extern const Command kCapoCommand{
    "capo",
    "usage: fretwise-tool capo FILE [--stretch 3..6] [--tuning TUNING] [--json]\n"
    "Judges how hard the song is to play with the capo at each fret from 0 to 9 and prints the\n"
    "positions easiest first (of equal scores the lower capo first), with the chords as they are\n"
    "played there and the best one marked. Every chord is fingered as the chord diagram's first\n"
    "variation fingers it with the finger stretch given (default 4) and costs, as often as the song\n"
    "plays it: 1 for an open shape (an open string, nothing above the third fret), 3 for a barre\n"
    "(more than four strings fingered), 4 for a shape above the fifth fret, 10 for no fingering\n"
    "(fewer than three strings), 2 for any other. The song's Tuning line sets the tuning; --tuning\n"
    "(a name such as DropD or six note names, default Standard) is the one for songs without one.\n"
    "--json prints {\"best\": C, \"positions\": [{\"capo\": C, \"chords\": [...], \"score\": S}, ...]}.\n",
    RunCapo};

} // namespace fw::tool
