// The help pages by storage type and the choice of their language.
#include "Dockra/UI/DXStorageHelpPages.hpp"

#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/Format.hpp"

namespace DXStorageHelpPages {

namespace {

// One settings object serves the whole process. It is built with the defaults of Hosts on first
// use, so setHosts may run before or after the first page is asked for; a page already returned
// keeps its old addresses.
Hosts& hostSettings() {
    static Hosts settings;
    return settings;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// A candidate as the platform writes a preferred language.
std::string rewritten(const ns::String& candidate) {
    // The three special codes go before the general "_" step: were "zh_CN" turned into "zh-CN"
    // first, the "zh-Hans" rule would no longer find it. "de_DE" meets only the last step and
    // becomes "de-DE".
    std::string text = candidate.UTF8String();
    text = replaceAll(text, "pt_BR", "pt");
    text = replaceAll(text, "zh_CN", "zh-Hans");
    text = replaceAll(text, "zh_TW", "zh-Hant");
    return replaceAll(text, "_", "-");
}

// Cuts a code down to its language, "en-GB" to "en". Both Chinese forms come out as "zh", so this
// comparison cannot tell them apart.
std::string firstTwo(const ns::String& text) { return text.UTF8String().substr(0, 2); }

ns::String join(const ns::String& host, const char* path) { return host.stringByAppendingString(ns::String(path)); }

}  // namespace

const Hosts& hosts() { return hostSettings(); }
void setHosts(const Hosts& hosts) { hostSettings() = hosts; }

// The order of the tables matters: when several candidates share their first two letters,
// getBestLanguage keeps the last one, so a reader of "pt-AO" gets "pt_PT" and not "pt_BR".
const std::vector<ns::String>& getAppleServerBestLanguage(bool localeForm) {
    static const std::vector<ns::String> locales = {u"da_DK", u"de_DE", u"en_US", u"es_ES", u"fi_FI", u"fr_FR",
                                                    u"it_IT", u"ja_JP", u"ko_KR", u"nl_NL", u"no_NO", u"pl_PL",
                                                    u"pt_BR", u"pt_PT", u"ru_RU", u"sv_SE", u"zh_CN", u"zh_TW"};
    static const std::vector<ns::String> languages = {u"en", u"de", u"es", u"fr", u"it", u"nl"};
    return localeForm ? locales : languages;
}

// Two passes: the first finds the most preferred language with an exact match, the second lets a
// more preferred language replace it on two letters alone. With "en-GB", "de-DE" preferred and the
// locale table, the first pass gives "de_DE" at index 1, then "en-GB" at index 0 matches "en_US",
// which is returned.
std::optional<ns::String> getBestLanguage(const std::vector<ns::String>& candidates, const std::vector<ns::String>& preferred) {
    std::optional<ns::String> result;
    // The size of the list stands for "no exact match", and then the second pass covers every
    // preferred language. An exact match at index 0 leaves that pass nothing to do.
    std::size_t stop = preferred.size();
    for (std::size_t i = 0; i < preferred.size() && stop == preferred.size(); ++i) {
        for (const ns::String& candidate : candidates) {
            if (preferred[i].UTF8String() != rewritten(candidate)) continue;
            result = candidate;
            stop = i;
        }
    }
    // The languages before the exact match, least preferred first, so the
    // most preferred one with a two-letter match has the last word.
    for (std::size_t i = stop; i-- > 0;) {
        if (preferred[i].length() < 2) continue;
        for (const ns::String& candidate : candidates) {
            if (candidate.length() >= 2 && firstTwo(preferred[i]) == firstTwo(candidate)) result = candidate;
        }
    }
    return result;
}

std::optional<ns::String> getBestLanguage(const std::vector<ns::String>& candidates) {
    return getBestLanguage(candidates, ns::Locale::preferredLanguages());
}

std::optional<Page> pageForStorageType(const DXStorageType& type) {
    const Hosts& h = hosts();
    auto help = [&h](const char* path) { return join(h.appHelp, path); };
    // The vendor's pages in the reader's language, except English (the default site).
    auto vendorLanguage = [] {
        // Nil means the address without a language part, both for English and when nothing
        // matches; "de" leads to "/de/icloud/setup/".
        auto language = getBestLanguage(getAppleServerBestLanguage(false));
        return language && *language != u"en" ? language : std::nullopt;
    };
    if (type == DXStorageTypeDropbox) return Page{join(h.dropbox, "/tour"), help("/apps/help/dropbox.html")};
    if (type == DXStorageTypeBox) return Page{join(h.box, "/personal/"), help("/apps/help/box.html")};
    if (type == DXStorageTypeICloud) {
        auto language = vendorLanguage();
        return Page{language ? h.vendorSupport.stringByAppendingString(ns::stringWithFormat("/%@/icloud/setup/", *language)) : join(h.vendorSupport, "/icloud/setup/"),
                    help("/apps/help/icloud.html")};
    }
    if (type == DXStorageTypeICloudDrive) {
        auto language = vendorLanguage();
        return Page{language ? h.vendorSupport.stringByAppendingString(ns::stringWithFormat("/%@/ios/whats-new/icloud-drive/", *language))
                             : join(h.vendorSupport, "/ios/whats-new/icloud-drive/"),
                    help("/apps/help/iclouddrive.html")};
    }
    if (type == DXStorageTypeEvernote) return Page{join(h.evernote, "/evernote/"), help("/apps/help/evernote.html")};
    if (type == DXStorageTypeLocal) {
        auto locale = getBestLanguage(getAppleServerBestLanguage(true));
        ns::String main = join(h.vendorSupport, "/kb/HT4094");
        // Without a match the query is left off and the site picks the language itself.
        if (locale) main = main.stringByAppendingString(ns::stringWithFormat("?viewlocale=%@", *locale));
        return Page{main, help("/apps/help/itunes.html")};
    }
    if (type == DXStorageTypeGoogleDrive) return Page{join(h.googleDrive, "/drive/"), help("/apps/help/googledrive")};
    if (type == DXStorageTypeOneDrive) return Page{join(h.oneDrive, "/about/"), help("/apps/help/onedrive")};
    // Main address and fallback are the same here, with no page on the app's help site.
    if (type == DXStorageTypeOwnCloud) return Page{h.ownCloud, h.ownCloud};
    if (type == DXStorageTypeWebDAV) {
        // The English edition is the fallback and also the main address when no candidate fits.
        const ns::String english = ns::stringWithFormat("https://en.%@/wiki/WebDAV", h.encyclopediaDomain);
        auto language = getBestLanguage(getAppleServerBestLanguage(false));
        return Page{language ? ns::stringWithFormat("https://%@.%@/wiki/WebDAV", *language, h.encyclopediaDomain) : english, english};
    }
    return std::nullopt;
}

Page endOfLifePageForService(const ns::String& service) {
    const Hosts& h = hosts();
    ns::String main = join(h.vendorSupport, "/kb/HT206481");
    if (auto locale = getBestLanguage(getAppleServerBestLanguage(true))) main = main.stringByAppendingString(ns::stringWithFormat("?viewlocale=%@", *locale));
    // The main page is the same for both services; only the fallback differs. Any name other than
    // "One" gets the Google Drive page.
    const char* path = service == u"One" ? "/apps/help/onedrive_eol.html" : "/apps/help/googledrive_eol.html";
    return Page{main, join(h.appHelp, path)};
}

}  // namespace DXStorageHelpPages
