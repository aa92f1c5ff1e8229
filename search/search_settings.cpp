/*
 * Reads the search's settings from the registry under the product key, with a default for each one
 * that is not set. The other functions go through SearchSetting, so merely reading an unset value
 * stores its default, unless `writeBack` is false.
 */
#include "search_settings.h"

#include "engine/directives.h"
#include "resources/product.h"
#include "support/settings_store.h"

#include <algorithm>

namespace fw {

std::string SearchSetting(const char* name, const std::string& fallback, bool writeBack)
{
    std::string value;
    if (GetRegistryString(kProductKey, name, value))
        return value;
    if (writeBack)
        SetRegistryString(kProductKey, name, fallback);
    return fallback;
}

LinkHosts LinkHostsFromSettings(bool writeBack)
{
    return LinkHosts{SearchSetting(kSongSearchSiteSetting, kDefaultSongSearchSite, writeBack),
                     SearchSetting(kChordArchiveSetting, kDefaultChordArchive, writeBack),
                     SearchSetting(kChordArchivePrintSetting, kDefaultChordArchivePrint, writeBack)};
}

std::string FileRequestFromAddress()
{
    return SearchSetting(kFromAddressSetting, res::kRequestFromAddress);
}

std::string AnonymousFtpAddress()
{
    return SearchSetting(kFtpAddressSetting, res::kContactAddress);
}

int DownloadStallSeconds()
{
    // The stored text is not checked on reading, so the lower bound is applied here: a stored "0"
    // gives 1 second.
    const std::string text = SearchSetting(kStallSecondsSetting, std::to_string(kDefaultStallSeconds));
    return std::max(1, LeadingInteger(text));
}

} // namespace fw
