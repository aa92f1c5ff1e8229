// fretwise-tool songbook: songs with the diagram of every chord they use, as a PDF file.
#include "command.h"
#include "diagram/chord_shape.h"
#include "option_values.h"
#include "songbook/songbook_writer.h"
#include "songbook_usage.h"
#include "tool_application.h"

#include <QFileInfo>
#include <QString>
#include <charconv>
#include <string>
#include <vector>

namespace fw::tool {
namespace {

// The limit in semitones, two octaves each way. The error text in ShiftOption spells out -24 and
// 24, so change both together.
constexpr int kMaxTranspose = 24;

// Command-line bytes are in the encoding of the system's locale. The length is passed because a
// string_view need not end in a null character.
QString FromArgument(std::string_view arg)
{
    return QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size()));
}

// Returns the choice whose name matches exactly, case included. The names are gathered during the
// search, so when no name matches the list is complete for the message, such as "a4, letter".
// Callers must state T, as it cannot be deduced from the nested braces.
template <typename T>
T Choice(std::string_view option, std::string_view value,
         std::initializer_list<std::pair<std::string_view, T>> choices)
{
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (name == value)
            return choice;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    throw UsageError("songbook: " + std::string(option) + " must be one of " + names + ", not '" +
                     std::string(value) + "'");
}

int ShiftOption(std::string_view value)
{
    int shift = 0;
    // A copy of the view loses its plus sign, which std::from_chars does not read, while `value`
    // keeps it for the message. So +5 gives 5 and 25 is refused.
    std::string_view digits = value;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), shift);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        shift < -kMaxTranspose || shift > kMaxTranspose)
        throw UsageError("songbook: --transpose must be a whole number from -24 to 24, not '" +
                         std::string(value) + "'");
    return shift;
}

// Works in stages: read all options, check them, load every song, then write the book. Any failure
// throws, so a later stage never starts on the result of a failed one.
int RunSongbook(Args args)
{
    std::vector<std::string_view> songs;
    std::string_view output;
    songbook::BookOptions options;
    bool onlySongs = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone - and an empty argument count as songs here, as does everything after --, which
        // lets a file name start with a dash.
        if (onlySongs || arg == "-" || arg.empty() || arg.front() != '-') {
            songs.push_back(arg);
        } else if (arg == "--") {
            onlySongs = true;
        } else if (arg == "-o" || arg == "--output") {
            output = OptionValue(args, i);
        } else if (arg == "--paper") {
            options.paper = QPageSize(Choice<QPageSize::PageSizeId>(
                arg, OptionValue(args, i), {{"a4", QPageSize::A4}, {"letter", QPageSize::Letter}}));
        } else if (arg == "--columns") {
            options.layout.columns = IntegerOption(arg, OptionValue(args, i), 1, 2);
        } else if (arg == "--diagrams") {
            options.layout.diagrams =
                Choice<songbook::DiagramPlace>(arg, OptionValue(args, i),
                                               {{"top", songbook::DiagramPlace::Top},
                                                {"right", songbook::DiagramPlace::Right},
                                                {"bottom", songbook::DiagramPlace::Bottom},
                                                {"none", songbook::DiagramPlace::None}});
        } else if (arg == "--pack") {
            options.layout.pack = true;
        } else if (arg == "--variation") {
            options.shapes.variation =
                IntegerOption(arg, OptionValue(args, i), 1, CChordShape::kVariationCount);
        } else if (arg == "--stretch") {
            options.shapes.stretch = IntegerOption(arg, OptionValue(args, i), 3, 6);
        } else if (arg == "--transpose") {
            options.transpose = ShiftOption(OptionValue(args, i));
        } else if (arg == "--tuning") {
            options.tuning = TuningOption(arg, OptionValue(args, i));
        } else if (arg == "--left-handed") {
            options.leftHanded = true;
        } else if (arg == "--capo-advice") {
            options.capoAdvice = true;
        } else if (arg == "--title") {
            options.title = QString::fromUtf8(OptionValue(args, i).data());
        } else {
            throw UsageError("songbook: unknown option '" + std::string(arg) + "'");
        }
    }
    if (songs.empty())
        throw UsageError("songbook: missing SONG");
    if (output.empty())
        throw UsageError("songbook: missing -o BOOK.pdf");
    // Tested before the extension, which - would fail as well, to give the more fitting message.
    if (output == "-")
        throw UsageError("songbook: the book is written to a file only; name a .pdf file for -o");
    // The case of the extension does not matter: BOOK.PDF passes too.
    if (!FromArgument(output).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        throw UsageError("songbook: the output file must end in .pdf, not '" + std::string(output) + "'");

    // Created only once the arguments have passed, so a usage error does not start it, and kept
    // until the function returns, so it spans both the reading of the songs and the painting.
    const PaintingApplication app;

    std::vector<songbook::SongSource> sources;
    for (std::string_view song : songs) {
        const QString path = FromArgument(song);
        // A plain file is treated as a list of one; a folder replaces that list with its song
        // files, so the loop below serves both.
        QStringList files{path};
        if (QFileInfo(path).isDir()) {
            files = songbook::SongsOfFolder(path);
            if (files.isEmpty())
                throw Failure("songbook: no song files in '" + std::string(song) + "'");
        }
        for (const QString& file : files) {
            QString error;
            // The new element is filled in place. The reference from emplace_back is used only for
            // this call, since the next one may move the elements. One unreadable song stops the
            // command before the book is written.
            if (!songbook::ReadSongFile(file, sources.emplace_back(), error))
                throw Failure("songbook: " + error.toStdString());
        }
    }
    // Counts songs after folders have been expanded, so a single folder with three songs gets a
    // title as well. For My.Book.pdf it is My.Book, as only the last suffix is dropped. With one
    // song the title stays empty for the writer to deal with.
    if (options.title.isEmpty() && sources.size() > 1)
        options.title = QFileInfo(FromArgument(output)).completeBaseName();
    QString error;
    if (!songbook::WriteSongbook(FromArgument(output), sources, options, error))
        throw Failure("songbook: " + error.toStdString());
    return 0;
}

} // namespace

extern const Command kSongbookCommand{"songbook", kSongbookUsage, RunSongbook};

} // namespace fw::tool
