// Addresses of the outside reference services: path, query keys, languages
// and the escaping of words that carry URL syntax of their own.
#include "Dictionary/External/VLNDictionaryExternalLookups.hpp"

#include "Platform/Testing/PlatformTest.hpp"

#include <algorithm>

namespace {

using S = VLNLookupService;

// Adds nothing to the platform fixture; the tests use it for log(). The opened addresses and the
// browser are static state, so a test that checks them clears or sets them itself.
class ExternalLookupsTests : public ns::testing::PlatformTest {};

std::string lookupAddress(S service, const char16_t* word, const VLNLookupContext& context) {
    return VLNDictionaryExternalLookups::addressFor(service, word, context).UTF8String();
}

}  // namespace

TEST_F(ExternalLookupsTests, EveryServiceHasItsPathAndQuery) {
    VLNLookupContext de;
    // wordKnown keeps its default here, so the language serves as a target and not as a source:
    // Translate expects sl=auto with tl=de, and Tatoeba from=und with to=deu.
    de.language = u"de_DE";
    de.activated = {u"de_DE", u"en_US"};
    // A copy that differs in the phone flag alone, so the two DWDS rows show what that flag
    // changes: the host, and an extra view parameter off the phone.
    VLNLookupContext pad = de;
    pad.phone = false;
    const struct {
        S service;
        const char16_t* word;
        const VLNLookupContext* context;
        // The whole address is compared, so the order of the parameters counts too. In the
        // LexicoES row the word also loses its capitals and accents: "Canción Ñandú" becomes
        // cancion%20nandu.
        const char* expected;
    } cases[] = {
        {S::Autrefois, u"roi", &de, "https://artflsrv04.uchicago.edu/philologic4/publicdicos/query?report=bibliography&head=roi"},
        {S::Duden, u"Haus", &de, "https://www.duden.de/suchen/dudenonline/Haus"},
        {S::CNRTL, u"maison", &de, "https://www.cnrtl.fr/definition/maison"},
        {S::LexicoES, u"Canción Ñandú", &de, "https://www.lexico.com/es/definicion/cancion%20nandu"},
        {S::DWDS, u"Haus", &de, "https://m.dwds.de/?qu=Haus"},
        {S::DWDS, u"Haus", &pad, "https://www.dwds.de/?view=1&qu=Haus"},
        {S::Etymology, u"house", &de,
         "https://www.etymonline.com/index.php?allowed_in_frame=0&search=house&searchmode=none"},
        {S::Oxford, u"house", &de, "https://www.lexico.com/definition/house"},
        {S::RAE, u"casa", &de, "https://dle.rae.es/drae/?type=3&val=casa"},
        {S::UniCaen, u"maison", &de, "https://synonyms.reverso.net/french-synonyms/maison"},
        {S::UniLeipzig, u"Haus", &de, "https://corpora.uni-leipzig.de/de/res?corpusId=deu_newscrawl-public_2018&word=Haus"},
        {S::Wiktionary, u"Haus", &de, "https://de.wiktionary.org/wiki/Haus"},
        {S::Wikipedia, u"Haus", &de, "https://www.google.de/search?rls=de&q=%22Haus%22+site:de.wikipedia.org"},
        {S::WolframAlpha, u"house", &de, "https://www.wolframalpha.com/input/?i=word+house"},
        {S::Wordnik, u"house", &de, "https://www.wordnik.com/words/house"},
        {S::Translate, u"Haus", &de, "https://translate.google.com/?text=Haus&hl=en&sl=auto&tl=de"},
        {S::Tatoeba, u"Haus", &de, "https://tatoeba.org/eng/sentences/search?query=Haus&from=und&to=deu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(lookupAddress(c.service, c.word, *c.context), c.expected);
    }
    // Seventeen rows cover sixteen services, because DWDS appears twice. A service added to the
    // names breaks this count, a reminder to give it a row above.
    EXPECT_EQ(VLNDictionaryExternalLookups::serviceNames().size(), 16u);
}

// These words hold characters with a meaning of their own in an address. Put in raw, the ampersand
// of "a&sl=xx" would start a second sl parameter beside sl=auto; escaped as a%26sl%3Dxx it stays
// inside text. In the Duden path a raw question mark would begin the query and a hash the
// fragment.
TEST_F(ExternalLookupsTests, WordsWithURLSyntaxStayOneValue) {
    VLNLookupContext en;
    const struct {
        S service;
        const char16_t* word;
        const char* expected;
    } cases[] = {
        {S::RAE, u"AT&T", "https://dle.rae.es/drae/?type=3&val=AT%26T"},
        {S::Translate, u"a&sl=xx", "https://translate.google.com/?text=a%26sl%3Dxx&hl=en&sl=auto&tl=en"},
        {S::Wordnik, u"C++", "https://www.wordnik.com/words/C%2B%2B"},
        {S::Duden, u"a/b?c#d", "https://www.duden.de/suchen/dudenonline/a%2Fb%3Fc%23d"},
        {S::LexicoES, u"AT&T", "https://www.lexico.com/es/definicion/at%26t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(lookupAddress(c.service, c.word, en), c.expected);
    }
}

TEST_F(ExternalLookupsTests, TranslationAndExampleLanguagesFollowTheRating) {
    VLNLookupContext known;
    known.language = u"de_DE";
    known.wordKnown = true;
    known.bestLanguage = u"en_US";
    EXPECT_EQ(VLNDictionaryExternalLookups::translationLanguages(known), std::make_pair(ns::String(u"de"), ns::String(u"en")));
    // The best language is now German too, just from another region, so it gives no pair. The
    // activated languages are then taken in order: de_DE is German again, nb_NO differs and is
    // written as "no", and fr_FR does not get its turn.
    known.bestLanguage = u"de_AT";
    known.activated = {u"de_DE", u"nb_NO", u"fr_FR"};
    EXPECT_EQ(VLNDictionaryExternalLookups::translationLanguages(known), std::make_pair(ns::String(u"de"), ns::String(u"no")));
    // bestLanguage is still de_AT, so no other language is left and the pair falls back to German
    // on both sides.
    known.activated = {u"de_DE"};
    EXPECT_EQ(VLNDictionaryExternalLookups::translationLanguages(known), std::make_pair(ns::String(u"de"), ns::String(u"de")));
    known.uiLanguage = u"de";
    known.tatoebaUI = u"deu";
    EXPECT_EQ(lookupAddress(S::Tatoeba, u"Haus", known),
              "https://tatoeba.org/deu/sentences/search?query=Haus&from=deu&to=deu");
    known.language = u"pt_BR";
    EXPECT_EQ(lookupAddress(S::Tatoeba, u"casa", known),
              "https://tatoeba.org/deu/sentences/search?query=casa&from=pt_BR&to=deu");
}

TEST_F(ExternalLookupsTests, ATranslationIsLoggedWithItsLanguagesAndReadableAddress) {
    VLNLookupContext context;
    context.language = u"de_DE";
    context.wordKnown = true;
    // The opened addresses outlive a test, so they are emptied first; the count of one below could
    // otherwise include addresses from earlier tests.
    VLNDictionaryExternalLookups::clearOpenedAddresses();
    VLNDictionaryExternalLookups::lookUp(S::Translate, u"Straße 1", context);
    ASSERT_EQ(VLNDictionaryExternalLookups::openedAddresses().size(), 1u);
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "TRANSLATE: 'Straße 1' from de to en (https://translate.google.com/?text=Straße 1&hl=en&sl=de&tl=en)"),
              lines.end());
    // Other services open without that line.
    VLNDictionaryExternalLookups::lookUp(S::Duden, u"Haus", context);
    // Fetched again because the first list was taken before the Duden lookup. The count stays at
    // one, and rfind with position 0 accepts the prefix at the start of a line alone.
    const auto after = log().lines();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& line) { return line.rfind("TRANSLATE:", 0) == 0; }), 1);
}

// The domain follows a country and not the language code: sv gives .se, ko .co.kr and hi .co.in,
// while en and ars give .com.
TEST_F(ExternalLookupsTests, RegionalSearchSites) {
    const struct {
        const char16_t* code;
        const char* site;
    } cases[] = {{u"en", "https://www.google.com"}, {u"ars", "https://www.google.com"}, {u"sv", "https://www.google.se"},
                 {u"ko", "https://www.google.co.kr"}, {u"hi", "https://www.google.co.in"},
                 {u"no", "https://www.google.no"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        EXPECT_EQ(VLNDictionaryExternalLookups::convertLanguageIDForGoogleDomain(c.code).UTF8String(), c.site);
    }
    EXPECT_EQ(VLNDictionaryExternalLookups::convertLanguageIDForGoogleAndWikipedia(u"nb"), ns::String(u"no"));
}

TEST_F(ExternalLookupsTests, OpenedAddressesReachTheBrowser) {
    std::vector<ns::String> browsed;
    // The lambda refers to browsed and the browser is static, so it must be removed before this
    // test returns; an address opened later would otherwise be written into a destroyed vector.
    VLNDictionaryExternalLookups::setBrowser([&](const ns::String& a) { browsed.push_back(a); });
    VLNDictionaryExternalLookups::clearOpenedAddresses();
    VLNDictionaryExternalLookups::webViewShouldLoadURL(u"https://www.duden.de/suchen/dudenonline/Haus");
    VLNDictionaryExternalLookups::setBrowser(nullptr);
    EXPECT_EQ(browsed.size(), 1u);
    EXPECT_EQ(VLNDictionaryExternalLookups::openedAddresses(), browsed);
    const auto lines = log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "URL to open: https://www.duden.de/suchen/dudenonline/Haus"), lines.end());
}
