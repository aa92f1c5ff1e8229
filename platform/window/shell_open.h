#pragma once

#include <QString>
#include <functional>

// The shell's "open" action on a web address: the user's browser shows it.
namespace fw::platform {

// Opens `address` in the user's web browser; false when no browser could be started.
bool ShellOpen(const QString& address);

// Starts a program of its own, detached from this one, in `workingFolder`; false when it could
// not be started.
bool StartProgram(const QString& program, const QString& workingFolder);

// Tests see the addresses instead of a browser: while set, ShellOpen calls this.
using ShellOpenHandler = std::function<bool(const QString& address)>;
void SetShellOpenHandler(ShellOpenHandler handler);

} // namespace fw::platform
