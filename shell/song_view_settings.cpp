/*
 * Keeps two song view choices as text in the settings store, each written by its setter and read
 * back by its getter on every call, with no copy held here.
 */
#include "song_view_settings.h"

#include "support/settings_store.h"

#include <string>

namespace fw {

bool KeepChordColumns()
{
    std::string value;
    return GetRegistryString(kSongViewKey, kKeepColumnsSetting, value) && value == "1";
}

void SetKeepChordColumns(bool keep)
{
    SetRegistryString(kSongViewKey, kKeepColumnsSetting, keep ? "1" : "0");
}

NumberStyle ChordNumberStyle()
{
    std::string value;
    // A missing setting or any text other than "Roman" gives Nashville.
    return GetRegistryString(kSongViewKey, kNumberStyleSetting, value) && value == "Roman"
               ? NumberStyle::Roman
               : NumberStyle::Nashville;
}

void SetChordNumberStyle(NumberStyle style)
{
    SetRegistryString(kSongViewKey, kNumberStyleSetting, style == NumberStyle::Roman ? "Roman" : "Nashville");
}

} // namespace fw
