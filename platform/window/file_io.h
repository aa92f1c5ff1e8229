#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reading and writing a document's file.
namespace fw::platform {

// The largest file a document opens. A song is a few kilobytes; the editor and the song's
// analysis take many times a file's size, so a file beyond this is refused rather than let fill
// the memory.
inline constexpr qint64 kMaxDocumentBytes = qint64(64) << 20;

// The whole file; false when it cannot be read: missing, no permission, not a regular file (a
// folder, a device, a FIFO, which is never waited for) or larger than kMaxDocumentBytes.
bool ReadWholeFile(const QString& path, QByteArray& bytes);

// Replaces the file with `bytes` so that a crash, a kill or a full disk at any moment leaves either
// the old file or the new one, whole: the bytes go to a new file in the same folder, are flushed to
// disk, and the new file is then renamed over the old one (keeping its permissions). A symbolic
// link is followed: its target is replaced. False, with the old file untouched, on any failure.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace fw::platform
