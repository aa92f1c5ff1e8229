#pragma once

#include <QKeySequence>
#include <vector>

class QAction;
class QKeyEvent;

// The keys of the main frame's accelerator table. An editor with the focus leaves these keys to
// the table (so Ctrl+A runs the command bound to it, not the editor's own select-all).
namespace fw::platform {

void SetAcceleratorKeys(std::vector<QKeySequence> keys);
bool IsAcceleratorKey(const QKeyEvent& event);
bool IsAcceleratorKey(const QKeySequence& key);
// The action's shortcuts without the keys of the table, which belong to the table alone: a key
// that two shortcuts of one window share runs neither.
void LeaveAcceleratorKeysToTheTable(QAction& action);

} // namespace fw::platform
