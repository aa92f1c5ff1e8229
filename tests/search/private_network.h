#pragma once

#include <string>

namespace fw::test {

// The search test programs run in a network namespace of their own, entered when the program
// loads (before it has a second thread), with only its loopback interface, up: nothing a test
// reaches leaves the machine, parallel programs never share a port, and ports 80 and 21, which
// the search window and the FTP download always use, are free to take. As root the process
// enters a new network namespace; otherwise a new user namespace that maps its own user and
// group, with a network namespace in it.
//
// Empty when the program is in its namespace, else what failed.
const std::string& PrivateNetworkError();

} // namespace fw::test
