#pragma once

#include <QString>

namespace fw::platform {

// Adds `path` to the desktop's list of recently used files (the freedesktop.org list in
// $XDG_DATA_HOME/recently-used.xbel that file dialogs and launchers show), with its file type and
// this program as the one that used it, through GLib's bookmark file, as the desktop's own
// programs write it. Other entries stay as they were; a list that cannot be read is left alone
// rather than replaced. Failures are silent: the list is a convenience of the desktop.
void AddToDesktopRecentFiles(const QString& path);

// The list's file: $XDG_DATA_HOME/recently-used.xbel, or ~/.local/share/recently-used.xbel.
QString DesktopRecentFilesList();

} // namespace fw::platform
