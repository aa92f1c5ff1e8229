/*
 * Turns a song's text into the data a page is painted from, then derives header strings and
 * fingerings from that data. One scan of the whole text supplies key, capo, tuning and chord
 * records; MakeSongSheet then walks the text line by line, with a cursor moving through those
 * records in step. Byte offsets are the link between the two: a record's offsets become columns
 * through the map built while its line is laid out. The sheet's capo text and tuning are settled
 * before the shapes are computed, so an advised capo reaches every diagram.
 */
#include "song_sheet.h"

#include "diagram/capo_advice.h"
#include "engine/directive_lines.h"
#include "engine/directives.h"
#include "engine/key.h"
#include "engine/line_text.h"
#include "engine/song_analysis.h"
#include "engine/song_title.h"
#include "engine/vocabulary.h"

#include <algorithm>
#include <cstddef>

namespace fw::songbook {
namespace {

// The bytes are a view into the song text, so a LineBytes must not outlive that text.
struct LineBytes
{
    std::size_t start; // offset of the line's first byte in the text
    std::string_view bytes;
};

// The lines of a text without their line ends: CR LF, LF and a lone CR each end one.
std::vector<LineBytes> SplitLines(std::string_view text)
{
    std::vector<LineBytes> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        // "a\r\nb" gives {0, "a"} and {3, "b"}: the LF after a CR is stepped over, so the pair
        // ends one line and the next start lies past both bytes.
        lines.push_back({start, text.substr(start, i - start)});
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is added here; "a\n" stays one line, and an empty text
    // gives none.
    if (start < text.size())
        lines.push_back({start, text.substr(start)});
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Control characters are trimmed along with blanks. The cast matters where char is signed: without
// it the bytes of a UTF-8 character would compare as negative and be cut off.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (IsBlank(text.front()) || static_cast<unsigned char>(text.front()) < 0x20))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || static_cast<unsigned char>(text.back()) < 0x20))
        text.remove_suffix(1);
    return text;
}

// A value runs to the first blank, control character or non-ASCII byte; the result equals `from`
// when there is none.
std::size_t ValueEnd(std::string_view line, std::size_t from)
{
    while (from < line.size() && static_cast<unsigned char>(line[from]) > 0x20 &&
           static_cast<unsigned char>(line[from]) < 0x80)
        ++from;
    return from;
}

// What the directives of one line set, read word by word as the song scan reads them.
struct LineDirectives
{
    bool tempo = false;
    bool capo = false;
};

// Only tells that a directive with a value stands on the line. The value itself is taken from the
// song scan, so the two must agree on what counts as a word.
LineDirectives ReadLineDirectives(std::string_view line)
{
    LineDirectives found;
    std::size_t at = NextWordStart(line, 0);
    while (at < line.size()) {
        const std::size_t end = WordEnd(line, at);
        const Directive directive = DirectiveOfWord(line.substr(at, end - at));
        std::size_t next = end + 1;
        if (directive != Directive::None) {
            // A directive word with no value after it sets nothing, and reading goes on with the
            // word that follows.
            if (const std::optional<std::size_t> value = DirectiveValueStart(line, end)) {
                found.tempo = found.tempo || directive == Directive::Tempo;
                found.capo = found.capo || directive == Directive::Capo;
                // Skips the value, so that it is not read as a word of its own.
                next = ValueEnd(line, *value);
            }
        }
        at = NextWordStart(line, next);
    }
    return found;
}

// One character per column: tabs to the next stop, control characters as blanks, a UTF-8
// sequence as one character. `columnOf[i]` is the column of the line's byte i (and of its end).
void LayOutColumns(std::string_view line, std::u32string& cells, std::vector<int>& columnOf)
{
    cells.clear();
    // One entry more than the line has bytes, so a chord that ends with the line still finds its
    // end column.
    columnOf.assign(line.size() + 1, 0);
    std::size_t i = 0;
    while (i < line.size()) {
        columnOf[i] = static_cast<int>(cells.size());
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte == '\t') {
            // With 3 cells filled the stop is (3 / 8 + 1) * 8 = 8; with exactly 8 filled it is 16,
            // so a tab takes at least one column.
            const std::size_t stop = (cells.size() / kTabWidth + 1) * kTabWidth;
            cells.resize(stop, U' ');
            ++i;
            continue;
        }
        if (byte < 0x80) {
            cells.push_back(byte < 0x20 || byte == 0x7F ? U' ' : static_cast<char32_t>(byte));
            ++i;
            continue;
        }
        // A UTF-8 sequence; a stray byte stands for itself (the engine's text is UTF-8).
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
        std::size_t j = 1;
        for (; j < length && i + j < line.size(); ++j) {
            const auto next = static_cast<unsigned char>(line[i + j]);
            if ((next & 0xC0) != 0x80)
                break;
            code = code << 6 | (next & 0x3F);
            // Continuation bytes share the column of their character, so an offset inside a
            // sequence still maps to it.
            columnOf[i + j] = static_cast<int>(cells.size());
        }
        // A sequence that is cut short yields its lead byte as one cell, and only that byte is
        // consumed. The bytes after it are read afresh, which overwrites the columns noted for
        // them above.
        cells.push_back(j == length ? code : static_cast<char32_t>(byte));
        i += j == length ? length : 1;
    }
    columnOf[line.size()] = static_cast<int>(cells.size());
}

bool IsMarkCharacter(char32_t c)
{
    return std::u32string_view(U"|/\\-.:%()[]{}*~>=").find(c) != std::u32string_view::npos;
}

// A word of a chord line besides the chords: bar lines, rests and marks, repeat counts (x2, 2x,
// (x4)) and "no chord" (N.C.).
bool IsMarkWord(std::u32string_view word)
{
    if (std::all_of(word.begin(), word.end(), IsMarkCharacter))
        return true;
    if (word.size() >= 2 && word.front() == U'(' && word.back() == U')')
        word = word.substr(1, word.size() - 2);
    if (word == U"N.C." || word == U"N.C" || word == U"NC")
        return true;
    const auto isX = [](char32_t c) { return c == U'x' || c == U'X'; };
    // Takes off one x, at the front or else at the back: "x2" and "2x" leave "2". "x2x" leaves
    // "2x" and fails.
    if (!word.empty() && isX(word.front()))
        word.remove_prefix(1);
    else if (!word.empty() && isX(word.back()))
        word.remove_suffix(1);
    else
        return false;
    // At least one digit must remain, so a lone "x" is not a repeat count.
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
}

// Every word is a mark word, or marks around chords (C... G/// (Am)).
bool OnlyChordsAndMarks(const SheetLine& line)
{
    // A line of bar lines or rests without a chord does not count as a chord line.
    if (line.chords.empty())
        return false;
    const std::u32string_view cells = line.cells;
    std::size_t at = 0;
    while (true) {
        at = cells.find_first_not_of(U' ', at);
        if (at == std::u32string_view::npos)
            return true;
        std::size_t end = cells.find(U' ', at);
        if (end == std::u32string_view::npos)
            end = cells.size();
        if (!IsMarkWord(cells.substr(at, end - at))) {
            // A cell's index is its column, so each one can be tested against the chord spans. In
            // "(Am)" the chord covers columns 1 and 2 and the parentheses pass as marks; in "Am
            // hello" the h is in no span, which rejects the line.
            for (std::size_t c = at; c < end; ++c) {
                const int column = static_cast<int>(c);
                const bool inChord =
                    std::any_of(line.chords.begin(), line.chords.end(), [column](const ChordSpan& s) {
                        return s.column <= column && column < s.column + s.width;
                    });
                if (!inChord && !IsMarkCharacter(cells[c]))
                    return false;
            }
        }
        at = end;
    }
}

// Bytes outside A to Z stay as they are, so UTF-8 text survives and the result does not depend on
// the locale.
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Every chord form the song writes, grouped by the Chords Used entry it belongs to, each group in
// the order of that list, and within a group in the order the song first writes each form.
std::vector<SheetChord> ChordsOfSong(std::string_view text, const SongAnalysis& song)
{
    struct Form
    {
        std::string used; // the Chords Used entry, lower case
        std::string key;  // name and bass, lower case
        SheetChord chord;
    };
    std::vector<Form> forms;
    for (const ChordRecord& record : song.chords) {
        // The slash keeps name and bass apart: "C" becomes "c/" and "C/G" becomes "c/g", two forms
        // under the same entry "c".
        const std::string key = LowerAscii(record.name.View()) + "/" + LowerAscii(record.bass.View());
        // The first record of a form wins, so the title keeps the spelling the song uses first.
        if (std::any_of(forms.begin(), forms.end(), [&](const Form& f) { return f.key == key; }))
            continue;
        const NameParts parts = SplitChordName(record.name);
        SheetChord chord{std::string(text.substr(record.start, record.end - record.start)), parts.root,
                         parts.suffix, std::string(record.bass.View()), record.root};
        forms.push_back({LowerAscii(record.name.View()), key, std::move(chord)});
    }
    std::vector<SheetChord> chords;
    chords.reserve(forms.size());
    // The outer loop sets the order of the groups, the inner one keeps first-written order within
    // each. A form can be moved out because it matches one entry, as long as no two entries differ
    // only in case. A form without an entry is left out.
    for (const std::string& used : song.chordsUsed) {
        const std::string lower = LowerAscii(used);
        for (Form& form : forms)
            if (form.used == lower)
                chords.push_back(std::move(form.chord));
    }
    return chords;
}

// The capo a capo text sets, as the shapes read it: its leading number, 0 for "Open" and words.
int CapoOfText(std::string_view capoText)
{
    // Reads the text through the same call ShapeOf uses, so the capo compared with the advice is
    // the one the shapes would get.
    CChordShape shape;
    shape.SetBaseFretText(capoText);
    return shape.BaseFret();
}

// The advisor's capo for a song whose own capo is `ownCapo`, when it is another one and plays
// easier.
std::optional<AdvisedCapo> AdvisedCapoOf(const SongAnalysis& song, int ownCapo, const SheetChoices& choices,
                                         const Tuning& tuning)
{
    // The stretch of 3 to 6 frets becomes an index from 0 to 3; a choice outside the range is
    // pulled to its nearest end.
    const CapoAdvice advice = AdviseCapo(song, std::clamp(choices.shapes.stretch, 3, 6) - 3, tuning);
    // Relies on the list having at least one position, with the best one first.
    const CapoPosition& best = advice.positions.front();
    const auto own = std::find_if(advice.positions.begin(), advice.positions.end(),
                                  [ownCapo](const CapoPosition& p) { return p.capo == ownCapo; });
    // A lower score is easier. On a tie the song keeps its own capo; a capo the advisor did not
    // list cannot win, so the advice is given.
    if (own != advice.positions.end() && own->score <= best.score)
        return std::nullopt;
    return AdvisedCapo{best.capo, best.chords};
}

std::string JoinedWords(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// "Open G (D G D G B D)", "DADGAD", "C G C F A D".
std::string TuningText(const Tuning& tuning)
{
    for (const BuiltInTuning& builtIn : BuiltInTunings()) {
        if (builtIn.name != tuning.name)
            continue;
        std::string notes(builtIn.notes);
        std::erase(notes, ' ');
        std::string name = LowerAscii(builtIn.name);
        std::erase(name, ' ');
        // For DADGAD the notes "D A D G A D" without blanks equal the name, so repeating them in
        // parentheses would add nothing.
        if (LowerAscii(notes) == name)
            return tuning.name;
        return tuning.name + " (" + std::string(builtIn.notes) + ")";
    }
    return tuning.name;
}

} // namespace

bool SheetLine::Blank() const
{
    return cells.find_first_not_of(U' ') == std::u32string::npos;
}

SongSheet MakeSongSheet(std::string_view text, std::string_view fallbackTitle, const SheetChoices& choices)
{
    const SongAnalysis song = ScanSong(text);
    SongSheet sheet;
    sheet.title = SongTitle(song, text);
    if (sheet.title.empty())
        sheet.title = std::string(fallbackTitle);
    sheet.keyName = std::string(KeyName(DetectKey(song.cellCounts)));
    sheet.capoText = song.capo;
    sheet.tuning = TuningOfSong(song.tuning, choices.tuning);
    sheet.chords = ChordsOfSong(text, song);
    if (choices.capoAdvice) {
        // The advice replaces only the capo text used for shapes; the song's own capo is still
        // recorded separately below.
        sheet.advisedCapo = AdvisedCapoOf(song, CapoOfText(song.capo), choices, sheet.tuning);
        if (sheet.advisedCapo)
            sheet.capoText = sheet.advisedCapo->capo == 0 ? std::string(kDefaultCapo)
                                                          : std::to_string(sheet.advisedCapo->capo);
    }

    const std::vector<LineBytes> lines = SplitLines(text);
    const bool titleLine = !song.title.empty();
    bool tempoSet = false;
    bool capoSet = false;
    bool firstLineSeen = false;
    // Index of the first chord record not yet assigned to a line. The single pass needs the
    // records in order of their start.
    std::size_t chord = 0;
    std::vector<int> columnOf;
    for (const LineBytes& line : lines) {
        const std::size_t lineEnd = line.start + line.bytes.size();
        const std::size_t firstChord = chord;
        // Runs before any line is skipped, so the chords of a line left out of the body are not
        // carried over to the next one.
        while (chord < song.chords.size() && song.chords[chord].start < lineEnd)
            ++chord;
        const LineDirectives directives = ReadLineDirectives(line.bytes);
        tempoSet = tempoSet || directives.tempo;
        capoSet = capoSet || directives.capo;
        const bool firstLine = !firstLineSeen && !Trimmed(line.bytes).empty();
        firstLineSeen = firstLineSeen || firstLine;
        if (IsDirectiveLine(line.bytes))
            continue;
        // Without a title line the first line names the song and shows in the header.
        if (firstLine && !titleLine && firstChord == chord)
            continue;

        SheetLine sheetLine;
        LayOutColumns(line.bytes, sheetLine.cells, columnOf);
        for (std::size_t i = firstChord; i < chord; ++i) {
            const ChordRecord& record = song.chords[i];
            const std::size_t from = record.start - line.start;
            // A record that reaches past the line is cut at its end, which keeps the index within
            // columnOf.
            const std::size_t to = std::min(record.end, lineEnd) - line.start;
            const int column = columnOf[from];
            // For "\tAm" with the chord at bytes 1 to 3 the columns are 8 and 10, so the width is
            // 2. The minimum of 1 keeps a span from being empty.
            sheetLine.chords.push_back({column, std::max(1, columnOf[to] - column)});
        }
        sheetLine.chordLine = OnlyChordsAndMarks(sheetLine);
        const bool blank = sheetLine.Blank();
        // Drops a blank line at the start of the body or after another blank one.
        if (blank && (sheet.lines.empty() || sheet.lines.back().Blank()))
            continue;
        // A line of nothing but blanks would otherwise still count as many columns wide.
        if (blank)
            sheetLine.cells.clear();
        sheet.lines.push_back(std::move(sheetLine));
    }
    while (!sheet.lines.empty() && sheet.lines.back().Blank())
        sheet.lines.pop_back();
    // The scan's capo goes to the header only when some line set it and it is not the default; the
    // tempo likewise needs a line that sets it.
    if (capoSet && song.capo != kDefaultCapo && !song.capo.empty())
        sheet.capo = song.capo;
    if (tempoSet)
        sheet.tempo = song.tempo;
    return sheet;
}

std::vector<std::string> HeaderValues(const SongSheet& sheet)
{
    std::vector<std::string> values{"Key: " + sheet.keyName};
    if (sheet.tuning != StandardTuning())
        values.push_back("Tuning: " + TuningText(sheet.tuning));
    // Advice takes the place of the song's own capo, so the header shows one capo at most, the one
    // the shapes are computed with.
    if (sheet.advisedCapo) {
        const std::string played = JoinedWords(sheet.advisedCapo->played);
        const std::string capo = sheet.advisedCapo->capo == 0
                                     ? std::string("No capo")
                                     : "Capo " + std::to_string(sheet.advisedCapo->capo);
        values.push_back(capo + " (advised)" + (played.empty() ? "" : ": " + played));
    } else if (sheet.capo) {
        values.push_back("Capo: " + *sheet.capo);
    }
    if (sheet.tempo)
        values.push_back("Tempo: " + std::to_string(*sheet.tempo) + " bpm");
    return values;
}

CChordShape ShapeOf(const SheetChord& chord, const ShapeChoice& choice, std::string_view capoText,
                    const Tuning& tuning)
{
    CChordShape shape;
    shape.SetTuning(tuning);
    // Choices count from 1 and from 3, the shape's indexes from 0: variation 4 becomes 3 and
    // stretch 4 becomes 1. Nothing is clamped here, so the caller must keep to the ranges of
    // ShapeChoice.
    shape.SetVariationIndex(choice.variation - 1);
    shape.SetStretchIndex(choice.stretch - 3);
    shape.SetBaseFretText(capoText);
    shape.Compute(chord.root, chord.bass, chord.type, chord.rootPitchClass);
    return shape;
}

// Shape i belongs to chord i of the sheet. Passing capoText rather than the song's capo is what
// makes the diagrams follow the advice.
std::vector<CChordShape> ShapesOf(const SongSheet& sheet, const ShapeChoice& choice)
{
    std::vector<CChordShape> shapes;
    shapes.reserve(sheet.chords.size());
    for (const SheetChord& chord : sheet.chords)
        shapes.push_back(ShapeOf(chord, choice, sheet.capoText, sheet.tuning));
    return shapes;
}

} // namespace fw::songbook
