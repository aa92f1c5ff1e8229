#include "accelerators.h"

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
    const QKeySequence pressed(event.keyCombination());
    for (const QKeySequence& key : Keys())
        if (key.matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

} // namespace fw::platform
