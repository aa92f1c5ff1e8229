#include "chords_used_dlg.h"

#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QListWidget>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

namespace fw {

namespace {

// A name as the list compares it without regard to case. Chord names are ASCII (the song scan
// ends a word at every byte from 0x80 up), which folds byte by byte.
std::string CaseFolded(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromStdString(name).toCaseFolded().toStdString();
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The positions of the keys met for the first time, in order. The set of keys met is an open
// hash table of positions, which takes no allocation per key.
std::vector<std::size_t> FirstOfEachKey(const std::vector<std::string>& keys)
{
    std::size_t tableSize = 16;
    while (tableSize < 2 * keys.size())
        tableSize *= 2;
    constexpr std::size_t kEmpty = ~std::size_t(0);
    std::vector<std::size_t> table(tableSize, kEmpty);
    std::vector<std::size_t> first;
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t slot = hash(keys[i]) & (tableSize - 1);
        while (table[slot] != kEmpty && keys[table[slot]] != keys[i])
            slot = (slot + 1) & (tableSize - 1);
        if (table[slot] == kEmpty) {
            table[slot] = i;
            first.push_back(i);
        }
    }
    return first;
}

// The positions sorted by their keys, which differ from each other: the list's order, ignoring
// case. The keys' first eight bytes, read as one number, settle nearly every comparison of chord
// names without reaching into the strings.
std::vector<std::size_t> InKeyOrder(const std::vector<std::string>& keys,
                                    const std::vector<std::size_t>& positions)
{
    struct Entry
    {
        std::uint64_t head; // the key's first eight bytes, big-endian, zeros after its end
        std::size_t position;
    };
    std::vector<Entry> entries;
    entries.reserve(positions.size());
    for (std::size_t position : positions) {
        const std::string& key = keys[position];
        std::uint64_t head = 0;
        for (std::size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
        entries.push_back({head, position});
    }
    std::sort(entries.begin(), entries.end(), [&keys](const Entry& a, const Entry& b) {
        return a.head != b.head ? a.head < b.head : keys[a.position] < keys[b.position];
    });
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.position);
    return order;
}

} // namespace

CChordsUsedDlg::CChordsUsedDlg() : platform::Dialog(*res::Dialog(res::IDD_CHORDS_USED)) {}

bool CChordsUsedDlg::OnInitDialog()
{
    auto* list = ItemAs<QListWidget>(res::IDC_CHORDS_LIST);
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateData(true); });
    return platform::Dialog::OnInitDialog();
}

void CChordsUsedDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.ListText(res::IDC_CHORDS_LIST, m_selected);
}

void CChordsUsedDlg::SetChordNames(const std::vector<std::string>& names)
{
    auto* list = ItemAs<QListWidget>(res::IDC_CHORDS_LIST);
    if (list == nullptr)
        return;
    // Typing that changes no chord leaves the list, and its selection, as it is.
    if (names == m_shown)
        return;
    m_shown = names;
    // One look-up per name in a set of the names met so far, one sort and one fill of the list:
    // looking each name up in the list made a song of 40,000 chord names take minutes.
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const std::string& name : names)
        keys.push_back(CaseFolded(name));
    // In the list's order already, so that the list has nothing left to sort and the texts lie
    // in memory in the order the list goes through them.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(names.size()));
    for (std::size_t i : InKeyOrder(keys, FirstOfEachKey(keys)))
        texts.append(QString::fromStdString(names[i]));
    SetListStrings(res::IDC_CHORDS_LIST, std::move(texts));
}

std::vector<std::string> CChordsUsedDlg::ChordNames() const
{
    std::vector<std::string> out;
    if (auto* list = ItemAs<QListWidget>(res::IDC_CHORDS_LIST))
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
    return out;
}

} // namespace fw
