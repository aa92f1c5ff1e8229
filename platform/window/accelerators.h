#pragma once

#include <QKeySequence>
#include <vector>

class QKeyEvent;

// The keys of the main frame's accelerator table. An editor with the focus leaves these keys to
// the table (so Ctrl+A runs the command bound to it, not the editor's own select-all).
namespace fw::platform {

void SetAcceleratorKeys(std::vector<QKeySequence> keys);
bool IsAcceleratorKey(const QKeyEvent& event);

} // namespace fw::platform
