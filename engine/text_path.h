#pragma once

// The scan and the transposition classify a song's bytes 64 at a time: with AVX2 instructions on
// processors that have them, and with portable code everywhere else. Both paths give identical
// results; the choice is made once, at the first use, and tests and benchmarks may change it.
namespace fw {

enum class TextPath
{
    Portable, // plain C++, on any processor
    Vector,   // AVX2 (x86-64)
};

// True when this processor can take the vector path.
bool VectorPathAvailable();

// The path every scan and transposition takes from now on.
TextPath CurrentTextPath();

// Makes every later scan and transposition take `path` (the portable one when the vector path
// is not available) and returns the path now in force. Meant for tests and benchmarks; it may be
// called from any thread, but scans already running finish on the path they started with.
TextPath UseTextPath(TextPath path);

} // namespace fw
