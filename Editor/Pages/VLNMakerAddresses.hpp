// Settings of the build: the maker's addresses that the start page's links
// and its online refresh use. The values here are placeholders under
// reserved example domains; a release build replaces this header.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

namespace VLNMakerAddresses {

// The maker's profile in the social network's app, and its pages on the
// network's web site in German and English.
inline const ns::String cSocialNetworkAppProfile = u"socialnetwork-app://profile/velmora";
inline const ns::String cSocialNetworkPageDE = u"https://social.example.com/velmora.de";
inline const ns::String cSocialNetworkPageEN = u"https://social.example.com/velmora";
// The same for the short-message service.
inline const ns::String cShortMessageAppProfile = u"shortmessage-app://user?screen_name=velmora";
inline const ns::String cShortMessagePageDE = u"https://messages.example.com/velmora_de";
inline const ns::String cShortMessagePageEN = u"https://messages.example.com/velmora";
// The maker's video channel (no app address).
inline const ns::String cVideoChannelPage = u"https://video.example.com/channel/velmora";
// The app store's product page of a store id ("%@" is the id).
inline const ns::String cStoreProductAddressFormat = u"appstore-app://apps.example.com/app/id%@";
// The store ids of this app (phone) and of the maker's tablet edition.
inline const ns::String cPhoneEditionStoreId = u"100000001";
inline const ns::String cTabletEditionStoreId = u"100000002";
// The start page's server; the online pages live under "apps/vln/".
inline const ns::String cStartPageServerBaseAddress = u"https://www.velmora.example/";

}  // namespace VLNMakerAddresses
