// The help page of each storage type (the storage list's info button) and
// the end-of-life page of the retired services: a main address and a
// fallback on the app's own help site. The paths are fixed; the hosts are
// settings (DXStorageHelpPages::Hosts), since services move their sites.
// Some pages come in the reader's language, picked from the device's
// preferred languages (ns::Locale::preferredLanguages) by getBestLanguage.
//
// Example:
//   auto page = DXStorageHelpPages::pageForStorageType(DXStorageTypeWebDAV);
//   page.main;       // "https://de.wikipedia.org/wiki/WebDAV" for a reader of German
//   page.fallback;   // "https://en.wikipedia.org/wiki/WebDAV"
#pragma once

#include "Dockra/Core/DXStorageTypes.hpp"

#include <optional>
#include <vector>

namespace DXStorageHelpPages {

struct Hosts {
    ns::String appHelp = u"https://www.velmora.org";
    ns::String vendorSupport = u"https://support.vendor.example";
    ns::String dropbox = u"https://www.dropbox.com";
    ns::String box = u"https://www.box.com";
    ns::String evernote = u"https://evernote.com";
    ns::String googleDrive = u"https://www.google.com";
    ns::String oneDrive = u"https://onedrive.live.com";
    ns::String ownCloud = u"https://owncloud.com";
    // The encyclopedia's domain; each language edition is a subdomain ("de.").
    ns::String encyclopediaDomain = u"wikipedia.org";
};

const Hosts& hosts();
void setHosts(const Hosts& hosts);

struct Page {
    ns::String main;
    ns::String fallback;
};

// Nil for a type without a help page.
std::optional<Page> pageForStorageType(const DXStorageType& type);
// The end-of-life page; `service` is "One" or "Google".
Page endOfLifePageForService(const ns::String& service);

// The candidate codes of the vendor's sites: the locale form ("de_DE", 18
// codes) or the language form ("de", 6 codes).
const std::vector<ns::String>& getAppleServerBestLanguage(bool localeForm);
// The candidate that best fits the preferred languages, or nil: an exact
// match first (with "pt" for "pt_BR", "zh-Hans" and "zh-Hant" for the
// Chinese codes, "-" for "_"), else the most preferred language whose first
// two letters a candidate shares.
std::optional<ns::String> getBestLanguage(const std::vector<ns::String>& candidates,
                                          const std::vector<ns::String>& preferredLanguages);
// The same over the device's preferred languages.
std::optional<ns::String> getBestLanguage(const std::vector<ns::String>& candidates);

}  // namespace DXStorageHelpPages
