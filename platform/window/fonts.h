#pragma once

#include <QFont>
#include <QString>

// Fonts named as the program's resources name them, given by installed look-alikes.
namespace fw::platform {

// The installed family that stands for a face name: "Courier" and "FixedSys" by a monospaced
// family (Liberation Mono, then DejaVu Sans Mono), "Arial" and "MS Sans Serif" by Liberation
// Sans, then DejaVu Sans, "Comic Sans MS" by Comic Neue; a face that is installed is itself. The
// families come from the system's font configuration; the last fallback is the generic family.
QString LookAlikeFamily(const QString& face);

// A font of that face and size in points, by its look-alike.
QFont LookAlikeFont(const QString& face, double pointSize, int weight = QFont::Normal,
                    bool fixedPitch = false);

} // namespace fw::platform
