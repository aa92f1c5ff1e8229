#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing a document's file.
namespace fw::platform {

// The whole file; false when it cannot be read (missing, a folder, no permission).
bool ReadWholeFile(const QString& path, QByteArray& bytes);

// Replaces the file with `bytes` so that a crash, a kill or a full disk at any moment leaves either
// the old file or the new one, whole: the bytes go to a new file in the same folder, are flushed to
// disk, and the new file is then renamed over the old one (keeping its permissions). A symbolic
// link is followed: its target is replaced. False, with the old file untouched, on any failure.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace fw::platform
