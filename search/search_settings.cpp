#include "search_settings.h"

#include "engine/directives.h"
#include "resources/product.h"
#include "support/settings_store.h"

#include <algorithm>

namespace fw {

LinkHosts LinkHostsFromSettings(bool writeBack)
{
    return LinkHosts{
        SettingOrDefault(kProductKey, kSongSearchSiteSetting, kDefaultSongSearchSite, writeBack),
        SettingOrDefault(kProductKey, kChordArchiveSetting, kDefaultChordArchive, writeBack),
        SettingOrDefault(kProductKey, kChordArchivePrintSetting, kDefaultChordArchivePrint, writeBack)};
}

std::string FileRequestFromAddress(bool writeBack)
{
    return SettingOrDefault(kProductKey, kFromAddressSetting, res::kRequestFromAddress, writeBack);
}

std::string AnonymousFtpAddress(bool writeBack)
{
    return SettingOrDefault(kProductKey, kFtpAddressSetting, res::kContactAddress, writeBack);
}

int DownloadStallSeconds(bool writeBack)
{
    const std::string text =
        SettingOrDefault(kProductKey, kStallSecondsSetting, std::to_string(kDefaultStallSeconds), writeBack);
    return std::max(1, LeadingInteger(text));
}

} // namespace fw
