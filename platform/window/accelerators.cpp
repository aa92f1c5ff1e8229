/*
 * Keeps one list of key sequences for the whole program, empty until SetAcceleratorKeys replaces
 * it as a whole; the key tests and the shortcut filter read it.
 */
#include "accelerators.h"

#include <QAction>
#include <QKeyEvent>

namespace fw::platform {
namespace {

std::vector<QKeySequence>& Keys()
{
    static std::vector<QKeySequence> keys;
    return keys;
}

} // namespace

void SetAcceleratorKeys(std::vector<QKeySequence> keys)
{
    Keys() = std::move(keys);
}

bool IsAcceleratorKey(const QKeyEvent& event)
{
    return IsAcceleratorKey(QKeySequence(event.keyCombination()));
}

bool IsAcceleratorKey(const QKeySequence& pressed)
{
    // Only an exact match counts: the first chord of a longer sequence is a partial match and is
    // passed over.
    for (const QKeySequence& key : Keys())
        if (key.matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

void LeaveAcceleratorKeysToTheTable(QAction& action)
{
    QList<QKeySequence> kept;
    for (const QKeySequence& key : action.shortcuts())
        if (!IsAcceleratorKey(key))
            kept.push_back(key);
    if (kept.size() != action.shortcuts().size())
        action.setShortcuts(kept);
}

} // namespace fw::platform
