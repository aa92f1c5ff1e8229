#pragma once

// The update tests run in a private network and mount namespace of their own, entered before
// main() while the process has one thread: they can then serve on ports 80 and 21 of their own
// loopback, which nothing else on the machine sees, and mount a read-only folder.
namespace fw::test {

// True when the namespaces were entered and the loopback is up.
bool InPrivateNetwork();

} // namespace fw::test
