#pragma once

#include <QString>

// The string table: titles, the document string and the prompts of every command ("status bar
// text\ntooltip"), the program's own and the platform's standard ones.
namespace fw::res {

// The text of a string id, or empty.
QString LoadString(int id);

inline constexpr const char* kAppTitle = "Fretwise III";

} // namespace fw::res
