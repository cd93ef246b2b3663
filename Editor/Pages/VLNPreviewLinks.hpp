// Where a link tapped on a preview page leads: the start page's special
// paths (the maker's social pages, video channel and store pages, each with
// an optional app address), and which way an address may leave the page.
//
// Links are untrusted text from documents: only http and https addresses
// reach the in-app browser; file, javascript, data and the other schemes
// that could reach the app's own folders or run code are refused; any other
// scheme is handed to the app that takes it, when one does.
//
// Example:
//   auto target = VLNPreviewLinks::targetForLink(u"https://x.example/vln_buyapp/42/", false, true);
//   // target.appAddress = "appstore-app://apps.example.com/app/id42", target.webAddress = the link
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <optional>

struct VLNLinkTarget {
    // Opened in another app when the system can open it; nil when the row has none.
    std::optional<ns::String> appAddress;
    // L: shown when no app opens the app address.
    ns::String webAddress;
};

enum class VLNLinkRoute {
    InAppBrowser,  // http and https
    OtherApp,      // mailto, tel and other app schemes, when an app takes them
    Refused,       // file, javascript, data, about, blob and addresses without a scheme
};

namespace VLNPreviewLinks {

// Longer links are dropped: no document needs them, and every step after
// this (logs, the browser, the app hand-over) would hold them.
inline constexpr ns::Integer cMaximumLinkLength = 8192;
// Store ids longer than this, or with characters other than letters,
// digits, ".", "-" and "_", make the link an ordinary one.
inline constexpr ns::Integer cMaximumStoreIdLength = 64;

// The row of the link table that matches U; German pages when `german`
// (the interface language is "DE"); the phone edition's store page on a
// phone interface.
VLNLinkTarget targetForLink(const ns::String& link, bool german, bool phoneInterface);
// The store id of a "/vln_buyapp/" link: the text between that marker and
// the next "/" (both searched from index 7), else all after the marker;
// nil when the marker is not there in lower case or the id is not a plain
// token.
std::optional<ns::String> storeIdentifierInLink(const ns::String& link);
// How an address may leave the page.
VLNLinkRoute routeForAddress(const ns::String& address);
// The address as a log line shows it: at most 200 characters.
ns::String loggedAddress(const ns::String& address);

}  // namespace VLNPreviewLinks
