// fretwise-tool shape: the fingering the chord diagram shows for a chord name.
#include "chord_request.h"
#include "command.h"
#include "diagram/chord_shape.h"
#include "json_text.h"
#include "standard_output.h"

#include <string>

namespace fw::tool {
namespace {

// Appends a JSON array of the six strings' values.
template <typename Value> void AppendStrings(std::string& out, const char* key, Value value)
{
    // The key is appended as it stands, so the caller's text must bring its own quotes, colon and
    // leading comma, as ,"frets": does.
    out += key;
    out += '[';
    for (int s = 0; s < CChordShape::kStringCount; ++s) {
        if (s > 0)
            out += ',';
        value(out, s);
    }
    out += ']';
}

std::string ShapeJson(const CChordShape& shape)
{
    const auto& notes = shape.StringNotes();
    std::string out = "{\"title\":";
    AppendJsonString(out, shape.Title());
    // A fret is the note less the open pitch of its string: a note of 7 over an open pitch of 4
    // gives 3, and an open string gives 0. The test for an unplayed string comes first, since its
    // note of -1 would turn into a false fret number.
    AppendStrings(out, ",\"frets\":", [&](std::string& o, int s) {
        o += !shape.IsStringPlayed(s) ? std::string("null")
                                      : std::to_string(notes[s] - shape.OpenStringPitches()[s]);
    });
    AppendStrings(out, ",\"notes\":", [&](std::string& o, int s) { o += std::to_string(notes[s]); });
    AppendStrings(
        out, ",\"labels\":", [&](std::string& o, int s) { AppendJsonString(o, shape.StringLabels()[s]); });
    out += ",\"bass\":";
    out += std::to_string(shape.BassNote());
    out += ",\"baseFret\":";
    out += std::to_string(shape.BaseFret());
    out += ",\"fretLabel\":";
    AppendJsonString(out, shape.FretLabel());
    out += "}\n";
    return out;
}

int RunShape(Args args)
{
    ChordRequest request("shape");
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!request.Read(args, i))
            throw UsageError("shape: unknown option '" + std::string(args[i]) + "'");
    CChordShape shape;
    request.MakeCurrent(shape);

    // The whole object is built before anything is written, so an exception on the way leaves no
    // partial JSON on standard output.
    WriteStandardOutput(ShapeJson(shape));
    return 0;
}

} // namespace

// A const at namespace scope has internal linkage by default; extern makes this one visible to
// other source files, while RunShape stays private to the unnamed namespace.
extern const Command kShapeCommand{
    "shape",
    "usage: fretwise-tool shape CHORD [--variation 1..12] [--stretch 3..6] [--capo TEXT] [--tuning TUNING]\n"
    "Prints the fingering of a chord name as a song writes it (Am7, C/G, Bbsus4) as one JSON object:\n"
    "title, frets (low string first, null for a string not played), notes (semitones above the C\n"
    "below middle C, -1 when not played), labels, bass, baseFret and fretLabel. The variation\n"
    "(default 4), the finger stretch in frets (default 4) and the capo text (default Open, a number\n"
    "gives the lowest fret) steer the search as in the chord diagram window. The tuning (default\n"
    "Standard) is a name (Standard, DropD, HalfStepDown, WholeStepDown, DADGAD, OpenG, OpenD, OpenE,\n"
    "OpenC) or six note names from the low string up, such as \"D A D F# A D\".\n",
    RunShape};

} // namespace fw::tool
