#include "vocabulary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace fw {
namespace {

std::string MakeLookupCells()
{
    std::string cells;
    for (std::string_view row : {kSharpMajorRow, kAlternateMajorRow, kSharpMinorRow, kAlternateMinorRow}) {
        cells += row;
        cells += row;
    }
    return cells;
}

std::string MakeOutputCells()
{
    std::string cells;
    for (int i = 0; i < 4; ++i)
        cells += kOutputMajorRow;
    for (int i = 0; i < 4; ++i)
        cells += kOutputMinorRow;
    return cells;
}

std::string_view TrimBlanks(std::string_view cell)
{
    while (!cell.empty() && cell.back() == ' ')
        cell.remove_suffix(1);
    return cell;
}

} // namespace

bool IsSuffixStart(std::string_view piece)
{
    if (piece.empty())
        return false;
    const std::size_t at = kSuffixList.find(piece);
    return at != std::string_view::npos && at % 3 == 0;
}

std::size_t RootPartLength(std::string_view word, char ending, std::size_t limit)
{
    const std::size_t last = std::min(word.size(), limit);
    for (std::size_t i = 0; i < last; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (IsWordEnd(c) || (c >= '0' && c <= '9'))
            return i;
        // The piece is taken from the word followed by its ending character, never beyond it.
        std::string piece(word.substr(i, 3));
        if (piece.size() < 3)
            piece.push_back(ending);
        if (IsSuffixStart(piece))
            return i;
    }
    return last;
}

std::string_view RootPart(std::string_view word, char ending)
{
    return word.substr(0, RootPartLength(word, ending, word.size()));
}

const LookupTable& LookupTable::Normal()
{
    static const LookupTable table(MakeLookupCells());
    return table;
}

const LookupTable& LookupTable::LowerCase()
{
    static const LookupTable table = [] {
        std::string cells = MakeLookupCells();
        for (char& c : cells)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return LookupTable(std::move(cells));
    }();
    return table;
}

LookupTable::LookupTable(std::string cells) : m_cells(std::move(cells))
{
    // Every cell starts with a letter and ends in at least one blank, and a root part holds no
    // blank, so the substring search can only match whole cells; its first match is the first
    // cell with the same text. Index those first cells by their text.
    for (int k = 0; k < kCellCount; ++k) {
        const std::string_view text =
            TrimBlanks(std::string_view(m_cells).substr(k * kCellWidth, kCellWidth));
        const std::uint32_t key = detail::PackRootKey(text);
        std::size_t i = detail::RootKeySlot(key);
        while (m_slots[i].key != 0 && m_slots[i].key != key)
            i = (i + 1) % kSlots;
        if (m_slots[i].key == key)
            continue; // a later copy of a row, or D, G and A repeated in the alternate rows
        m_slots[i] = Entry{key, k};
        m_startsRoot[static_cast<unsigned char>(text.front())] = true;
    }
    for (int b = 255; b >= 0; --b)
        if (m_startsRoot[b])
            m_firstRootLetter = static_cast<unsigned char>(b);
    for (unsigned letter = 0; letter < 7; ++letter) {
        for (unsigned accidental = 0; accidental < 3; ++accidental) {
            for (int minor = 0; minor < 2; ++minor) {
                std::string part(1, static_cast<char>(m_firstRootLetter + letter));
                if (accidental != 0)
                    part += accidental == 1 ? '#' : 'b';
                if (minor != 0)
                    part += 'm';
                const std::optional<int> cell = RootCell(part);
                if (!cell)
                    std::abort(); // the tables above hold every such part
                m_partCells[(letter * 3 + accidental) * 2 + static_cast<unsigned>(minor)] = *cell;
            }
        }
    }
}

std::string_view OutputTable()
{
    static const std::string cells = MakeOutputCells();
    return cells;
}

std::string_view ShiftedName(int cell, int shift)
{
    static const std::array<std::string_view, kCellCount> names = [] {
        std::array<std::string_view, kCellCount> trimmed;
        for (int k = 0; k < kCellCount; ++k)
            trimmed[k] = TrimBlanks(OutputTable().substr(k * kCellWidth, kCellWidth));
        return trimmed;
    }();
    return names[cell + shift];
}

int NormalizeShift(long long shift)
{
    const long long reduced = shift % 12;
    return static_cast<int>(reduced < 0 ? reduced + 12 : reduced);
}

NameParts SplitChordName(std::string_view name)
{
    std::size_t rootLength = name.empty() ? 0 : 1;
    while (rootLength < name.size() && (name[rootLength] == '#' || name[rootLength] == 'b'))
        ++rootLength;
    NameParts parts{std::string(name.substr(0, rootLength)), std::string(name.substr(rootLength))};
    if (parts.suffix.empty())
        parts.suffix = "maj";
    return parts;
}

} // namespace fw
