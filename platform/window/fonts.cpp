/*
 * Chooses an installed font family to stand in for a face name and builds a QFont from it. A face
 * in the table takes the first installed family of its list, or else a generic family picked by
 * its hint.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

namespace fw::platform {
namespace {

struct LookAlikes
{
    const char* face;
    // In order of preference: the first one installed is taken.
    std::vector<const char*> families;
    QFont::StyleHint hint;
};

const std::vector<LookAlikes>& Table()
{
    static const std::vector<LookAlikes> table{
        {"Courier",
         {"Liberation Mono", "Courier Prime", "Nimbus Mono PS", "DejaVu Sans Mono"},
         QFont::Monospace},
        {"Courier New", {"Liberation Mono", "Nimbus Mono PS", "DejaVu Sans Mono"}, QFont::Monospace},
        {"FixedSys", {"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS"}, QFont::Monospace},
        {"MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"}, QFont::SansSerif},
        {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}, QFont::SansSerif},
        {"Comic Sans MS", {"Comic Neue", "Comic Relief", "DejaVu Sans"}, QFont::SansSerif},
    };
    return table;
}

} // namespace

QString LookAlikeFamily(const QString& face)
{
    // Read anew on each call. Names are compared without regard to case, both here and against the
    // table.
    const QStringList installed = QFontDatabase::families();
    auto has = [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    // With DejaVu Sans Mono as the only listed family installed, "Courier" passes over three names
    // and gives that one; with none of them, it gives "monospace".
    for (const LookAlikes& entry : Table()) {
        if (face.compare(QLatin1String(entry.face), Qt::CaseInsensitive) != 0)
            continue;
        for (const char* family : entry.families)
            if (has(QLatin1String(family)))
                return QLatin1String(family);
        return entry.hint == QFont::Monospace ? QStringLiteral("monospace") : QStringLiteral("sans-serif");
    }
    return has(face) ? face : QStringLiteral("sans-serif");
}

QFont LookAlikeFont(const QString& face, double pointSize, int weight, bool fixedPitch)
{
    QFont font(LookAlikeFamily(face));
    font.setPointSizeF(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setFixedPitch(fixedPitch);
    // The hint steers Qt towards a monospaced font if the family itself cannot be matched.
    if (fixedPitch)
        font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace fw::platform
