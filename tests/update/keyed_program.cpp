// Linked with app/main.cpp into the desktop program as a build with an update key has it, for the
// tests on a real display: the key is the test's own, from $FW_TEST_UPDATE_PUBLIC_KEY, set before
// main() runs. This program is only built for the tests and never installed.
#include "update/update_signature.h"

#include <cstdlib>

namespace {

const bool g_keySet = [] {
    if (const char* key = std::getenv("FW_TEST_UPDATE_PUBLIC_KEY"))
        fw::SetUpdatePublicKeyForTests(key);
    return true;
}();

} // namespace
