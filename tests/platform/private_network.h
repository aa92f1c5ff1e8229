#pragma once

// A test program that links this runs in a private network and mount namespace of its own,
// entered before main() while the process has one thread: its tests can then serve on ports 80
// and 21 of their own loopback, which nothing else on the machine sees (so parallel programs
// never collide and nothing leaves the machine), and mount a read-only folder.
namespace fw::test {

// True when the namespaces were entered and the loopback is up.
bool InPrivateNetwork();

} // namespace fw::test
