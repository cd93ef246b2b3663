// The link table of the preview page and the routes an address may take.
#include "Editor/Pages/VLNPreviewLinks.hpp"

#include "Editor/Pages/VLNMakerAddresses.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"

#include <algorithm>

namespace VLNPreviewLinks {

namespace {

const ns::String kBuyAppMarker = u"/vln_buyapp/";

// Accepted ids go straight into the store address, so characters such as "/", "?" or "%" that
// could alter it are refused. Letters outside ASCII become UTF-8 bytes above 127 and fail as well.
bool isPlainToken(const ns::String& text) {
    if (text.isEmpty() || text.length() > cMaximumStoreIdLength) return false;
    const std::string bytes = text.UTF8String();
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '_';
    });
}

ns::String storePage(const ns::String& identifier) {
    return ns::stringWithFormat(VLNMakerAddresses::cStoreProductAddressFormat, identifier);
}

}  // namespace

std::optional<ns::String> storeIdentifierInLink(const ns::String& link) {
    ns::Range between = NSString_NYXAdditions::rangeEnclosedBy_and_startingAt_including(link, kBuyAppMarker, u"/", 7, false);
    ns::String identifier;
    if (!between.isNotFound()) {
        identifier = link.substringWithRange(between);
    } else {
        const ns::Range marker = link.rangeOfString(kBuyAppMarker);
        if (marker.isNotFound()) return std::nullopt;
        identifier = link.substringFromIndex(marker.max());
    }
    if (!isPlainToken(identifier)) return std::nullopt;
    return identifier;
}

VLNLinkTarget targetForLink(const ns::String& link, bool german, bool phoneInterface) {
    using namespace VLNMakerAddresses;
    // The suffix tests need the exact letter case and the closing slash; the host plays no part. A
    // link ending in "/vln_gotofacebook" falls through to the ordinary row at the end.
    if (link.hasSuffix(u"/vln_gotofacebook/"))
        return {cSocialNetworkAppProfile, german ? cSocialNetworkPageDE : cSocialNetworkPageEN};
    if (link.hasSuffix(u"/vln_gototwitter/"))
        return {cShortMessageAppProfile, german ? cShortMessagePageDE : cShortMessagePageEN};
    if (link.hasSuffix(u"/vln_gotoyoutube/")) return {std::nullopt, cVideoChannelPage};
    if (!link.rangeOfString_options(kBuyAppMarker, ns::CaseInsensitiveSearch).isNotFound()) {
        // The marker in another letter case, or an id that is no plain
        // token, leaves an ordinary link.
        if (auto identifier = storeIdentifierInLink(link)) return {storePage(*identifier), link};
        return {std::nullopt, link};
    }
    // The store rows keep the tapped link as the web address, whereas the social rows replace it
    // with a page of their own.
    if (link.hasSuffix(u"/vln_buyproapp/"))
        return {storePage(phoneInterface ? cPhoneEditionStoreId : cTabletEditionStoreId), link};
    return {std::nullopt, link};
}

VLNLinkRoute routeForAddress(const ns::String& address) {
    auto url = ns::URL::URLWithString(address);
    auto scheme = url ? url->scheme() : std::nullopt;
    if (!scheme || scheme->isEmpty()) return VLNLinkRoute::Refused;
    // Lowered once, so "HTTPS" and "JavaScript" meet the same tests as their lower-case forms.
    const ns::String name = scheme->lowercaseString();
    if (name == u"http" || name == u"https") return url->host() && !url->host()->isEmpty() ? VLNLinkRoute::InAppBrowser : VLNLinkRoute::Refused;
    // Whatever is not listed goes to another app, so a further scheme to refuse must be added
    // here, in lower case.
    for (const char16_t* refused : {u"file", u"javascript", u"data", u"about", u"blob", u"filesystem", u"vbscript"})
        if (name == refused) return VLNLinkRoute::Refused;
    return VLNLinkRoute::OtherApp;
}

ns::String loggedAddress(const ns::String& address) {
    constexpr ns::Integer kShown = 200;
    // An address of exactly 200 characters passes whole; the ellipsis marks only those that were
    // cut.
    if (address.length() <= kShown) return address;
    return address.substringWithRange({0, kShown}).stringByAppendingString(u"…");
}

}  // namespace VLNPreviewLinks
