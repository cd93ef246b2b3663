// Reading Wiktionary articles: the German noun, verb and adjective tables,
// base-form references and synonym sections, and the English part-of-speech
// headings. Every search is a forward scan from a found position, so a huge
// or unbalanced article costs time linear in its length per marker and can
// never read outside the text.
#include "Dictionary/Wiktionary/VLNWiktionaryReader.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"

#include <algorithm>
#include <array>

namespace {

using ns::Range;
using ns::String;

// With no option bits set, searches run forward and respect upper and lower case.
constexpr auto cNoOptions = static_cast<ns::StringCompareOptions>(0);

Range find(const String& text, const String& needle, ns::Integer from = 0) {
    // Keeps the length computed below from going negative. A start exactly at the end is allowed
    // and finds nothing in the empty rest. Positions returned count from the start of the whole
    // text, so callers can pass max() of one hit as the next start.
    if (from > text.length()) return Range{ns::NotFound, 0};
    return text.rangeOfString_options_range(needle, cNoOptions, {from, text.length() - from});
}

// The text between the end of `open` and the next `close` after it; up to
// the end of the text when `close` never comes (an unbalanced template).
std::optional<String> enclosed(const String& text, const String& open, const String& close, bool needClose = false) {
    const Range start = find(text, open);
    if (start.isNotFound()) return std::nullopt;
    // The search starts behind `open`, and the first `close` found ends the text; nesting is not
    // counted. In "|Genus=m\n" with "|Genus=" and a line break as markers, the result is "m".
    const Range end = find(text, close, start.max());
    if (end.isNotFound()) {
        if (needClose) return std::nullopt;
        return text.substringFromIndex(start.max());
    }
    return text.substringWithRange({start.max(), end.location - start.max()});
}

String trimmed(const String& text) {
    return text.stringByTrimmingCharactersInSet(ns::CharacterSet::whitespaceAndNewlineCharacterSet());
}

// The searched entry with a part of speech, as a copy: entries already
// handed to the main thread are never changed underneath it.
VLNDictionaryEntryPtr withPartOfSpeech(const VLNDictionaryEntryPtr& search, const String& part) {
    // A null search stays null, so a reading can be classified and still carry no search entry.
    if (!search) return nullptr;
    auto copy = search->copy();
    copy->setPartOfSpeech(part);
    return copy;
}

}  // namespace

// ---- shared helpers ------------------------------------------------------------------------------

ns::String VLNWiktionaryReader::get1stPersonOfAuxiliaryVerb(const ns::String& infinitive) {
    if (infinitive == u"haben") return u"habe";
    if (infinitive == u"werden") return u"werde";
    if (infinitive == u"sein") return u"bin";
    // Other verbs give an empty string. The verb table relies on this: an empty person means a
    // participle shown without prefix, or a second auxiliary that is ignored.
    return {};
}

std::optional<ns::String> VLNWiktionaryReader::reduceTextToGerman(const ns::String& text) {
    static const String marker = u"({{Sprache|Deutsch}})";
    const Range first = find(text, marker);
    if (first.isNotFound()) return std::nullopt;
    Range last = first;
    // Moves on to the last German marker, since an article may have several German sections, one
    // for each word of the same spelling.
    for (Range next = find(text, marker, last.max()); !next.isNotFound(); next = find(text, marker, next.max())) last = next;
    // Only now is a marker of any language looked for. With German, German, English the result
    // runs from behind the first German marker to the English one, so both German sections are
    // kept.
    const Range following = find(text, u"({{Sprache|", last.max());
    const ns::Integer end = following.isNotFound() ? text.length() : following.location;
    return text.substringWithRange({first.max(), end - first.max()});
}

std::optional<ns::String> VLNWiktionaryReader::getWiktionaryInflectionValueFor_inText(const ns::String& name,
                                                                                      const ns::String& text) {
    // The bar and the equals sign make the whole name match, so "Genitiv Plural" does not hit
    // "Genitiv Plural*". The line break is required: a value cut off by the end of the table is
    // not taken as a form.
    auto value = enclosed(text, u"|" + name.utf16() + u"=", u"\n", true);
    // Tables with several variants number them, as in "|Nominativ Plural 1=". Only the first is
    // read, and only if the plain name yields nothing at all.
    if (!value) value = enclosed(text, u"|" + name.utf16() + u" 1=", u"\n", true);
    if (!value) return std::nullopt;
    String word = trimmed(*value);
    // A dash says that the form doesn't exist. It is returned before the word test and left for
    // the caller to skip.
    if (word == u"-") return word;
    // Template markup such as a lone "|" passes the word test; a form has letters.
    if (!NSString_NYXAdditions::isNaturalWord(word) ||
        word.rangeOfCharacterFromSet(ns::CharacterSet::letterCharacterSet()).isNotFound())
        return std::nullopt;
    return word;
}

// Collects each form once, in the order of the names, and gathers the prefixes of equal forms in
// its display text. prefixes runs parallel to names by index; it may be null or shorter, and forms
// without a prefix get no display text here.
VLNDictionaryEntries VLNWiktionaryReader::gatherWiktionaryInflections_forWord_andPrefix_inText_withPrefixList(
    const std::vector<ns::String>& names, const VLNDictionaryEntry& search, const ns::String& defaultPrefix,
    const ns::String& text, const std::vector<ns::String>* prefixes) {
    VLNDictionaryEntries found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A second variant of a form stands under the starred name and shares the index, and so
        // the prefix, of the plain one.
        for (const String& name : {names[i], String(names[i].utf16() + u"*")}) {
            const auto value = getWiktionaryInflectionValueFor_inText(name, text);
            if (!value || *value == u"-") continue;
            auto entry = VLNDictionaryEntry::entryWithWord(*value, VLNDictionaryEntrySource::Online);
            // This iterator is valid only until the push_back at the end of the pass, which is why
            // that comes last.
            const auto listed = std::find_if(found.begin(), found.end(),
                                             [&](const VLNDictionaryEntryPtr& e) { return e->isEqualToEntry(*entry); });
            if (prefixes && i < prefixes->size()) {
                const String& prefix = (*prefixes)[i];
                // Skips a form that would only repeat the searched word with its own article: for
                // "der Lehrer", the genitive plural with "der" would look the same as the noun
                // itself.
                if (!prefix.isEmpty() && !(entry->isEqualToEntry(search) && prefix == defaultPrefix)) {
                    if (listed == found.end()) {
                        // "als" follows the word and other prefixes precede it: "schöner als", but
                        // "am schönsten".
                        entry->setPDisplay(prefix == u"als" ? String(value->utf16() + u" als")
                                                            : String(prefix.utf16() + u" " + value->utf16()));
                    } else if (!(*listed)->getDisplayWord().containsString(prefix)) {
                        // The form is already listed with another prefix, so the new one is merged
                        // in. "die Häuser" met again with "der" is split at its first blank and
                        // becomes "die/der Häuser"; met once more with "die" it stays as it is,
                        // because the text already contains that prefix.
                        const String display = (*listed)->getDisplayWord();
                        if (prefix == u"als") {
                            (*listed)->setPDisplay(display.utf16() + u"/als");
                        } else {
                            const Range blank = find(display, u" ");
                            // Without a blank there is no prefix to join, and the new one goes to
                            // the end.
                            const ns::Integer at = blank.isNotFound() ? display.length() : blank.location;
                            (*listed)->setPDisplay(display.substringToIndex(at).utf16() + u"/" + prefix.utf16() +
                                                   display.substringFromIndex(at).utf16());
                        }
                    }
                }
            }
            if (listed == found.end()) found.push_back(entry);
        }
    }
    return found;
}

// ---- classification ---------------------------------------------------------------------------

VLNWiktionaryArticleReading VLNWiktionaryReader::readWictionaryInflection_language(const ns::String& text,
                                                                                  const VLNDictionaryEntryPtr& search,
                                                                                  const ns::String& code) {
    // Other language codes fall through to an empty reading that is not classified.
    if (code == u"de") return readWictionaryInflectionForGerman(text, search);
    if (code == u"en") return readWictionaryInflectionForEnglish(text, search);
    return {};
}

VLNWiktionaryArticleReading VLNWiktionaryReader::readWictionaryInflectionForEnglish(const ns::String& text,
                                                                                   const VLNDictionaryEntryPtr& search) {
    VLNWiktionaryArticleReading reading;
    // Without a "----" after the heading, the section runs to the end of the text.
    const auto section = enclosed(text, u"==English==", u"----");
    if (!section) return reading;
    String part;
    // The three tests run in order and the last hit wins: an article with noun and verb headings
    // is read as "v", one that also has an adjective heading as "a". Deeper headings such as
    // ====Noun==== contain the searched text and count too.
    if (section->containsString(u"===Noun===") || section->containsString(u"===Proper noun===")) part = u"n";
    if (section->containsString(u"===Verb===")) part = u"v";
    if (section->containsString(u"===Adjective===")) part = u"a";
    if (part.isEmpty()) return reading;
    reading.classified = true;
    reading.search = withPartOfSpeech(search, part);
    return reading;
}

VLNWiktionaryArticleReading VLNWiktionaryReader::readWictionaryInflectionForGerman(const ns::String& text,
                                                                                  const VLNDictionaryEntryPtr& search) {
    VLNWiktionaryArticleReading reading;
    if (!search) return reading;
    const String word = search->pWord().value_or(String());

    // The tables are tried as noun, verb, adjective, and the first one found decides. Their
    // templates name the language, so the whole text is searched without first cutting it down to
    // the German part.
    if (auto table = enclosed(text, u"{{Deutsch Substantiv Übersicht", u"}}")) {
        // The three article lists below match these names by index; a name added or moved here
        // needs the same change in each of them. The nominative singular is absent because it is
        // the searched word itself.
        static const std::vector<String> names = {u"Nominativ Plural", u"Genitiv Singular", u"Genitiv Plural",
                                                  u"Dativ Singular",   u"Dativ Plural",     u"Akkusativ Singular",
                                                  u"Akkusativ Plural"};
        static const std::vector<String> masculine = {u"die", u"des", u"der", u"dem", u"den", u"den", u"die"};
        static const std::vector<String> feminine = {u"die", u"der", u"der", u"der", u"den", u"die", u"die"};
        static const std::vector<String> neuter = {u"die", u"des", u"der", u"dem", u"den", u"das", u"die"};
        auto noun = withPartOfSpeech(search, u"n");
        String article;
        const std::vector<String>* prefixes = nullptr;
        // If the gender is absent or setGender refuses it, prefixes stays null and the article
        // empty, and the forms are listed without articles.
        if (const auto gender = getWiktionaryInflectionValueFor_inText(u"Genus", *table); gender && noun->setGender(*gender)) {
            if (*gender == u"m") article = u"der", prefixes = &masculine;
            else if (*gender == u"f") article = u"die", prefixes = &feminine;
            else article = u"das", prefixes = &neuter;
            // The noun is shown with its article, for example "das Haus". This happens on the
            // copy, so the entry passed in keeps its display.
            noun->setPDisplay(article.utf16() + u" " + word.utf16());
        }
        reading.classified = true;
        reading.search = noun;
        // Set for the three tables, which list the forms of the searched word itself, but not for
        // the base-form reference further down.
        reading.replacesInflections = true;
        reading.inflections =
            gatherWiktionaryInflections_forWord_andPrefix_inText_withPrefixList(names, *noun, article, *table, prefixes);
        return reading;
    }
    if (auto table = enclosed(text, u"{{Deutsch Verb Übersicht", u"}}")) {
        // Not static, unlike the noun's lists, because the participle is inserted for each
        // article. Names and prefixes have to grow at the same index.
        std::vector<String> names = {u"Präsens_ich",    u"Präsens_du",        u"Präsens_er, sie, es", u"Präteritum_ich",
                                     u"Konjunktiv II_ich", u"Imperativ Singular", u"Imperativ Plural"};
        std::vector<String> prefixes = {u"ich", u"du", u"er/sie/es", u"ich", u"ich", u"!", u"!"};
        if (const auto auxiliary = getWiktionaryInflectionValueFor_inText(u"Hilfsverb", *table)) {
            // Index 4 puts the participle right behind "Präteritum_ich". It is looked up only when
            // an auxiliary was read, whose first person becomes its prefix, as in "bin gegangen".
            names.insert(names.begin() + 4, u"Partizip II");
            prefixes.insert(prefixes.begin() + 4, get1stPersonOfAuxiliaryVerb(*auxiliary));
            if (const auto second = getWiktionaryInflectionValueFor_inText(u"Hilfsverb*", *table)) {
                const String person = get1stPersonOfAuxiliaryVerb(*second);
                if (!person.isEmpty()) {
                    // The participle is listed a second time on purpose: the gathering finds an
                    // equal form and merges the prefixes. With haben and sein, "habe geschwommen"
                    // becomes "habe/bin geschwommen".
                    names.insert(names.begin() + 5, u"Partizip II");
                    prefixes.insert(prefixes.begin() + 5, person);
                }
            }
        }
        reading.classified = true;
        reading.search = withPartOfSpeech(search, u"v");
        reading.replacesInflections = true;
        reading.inflections =
            gatherWiktionaryInflections_forWord_andPrefix_inText_withPrefixList(names, *search, String(), *table, &prefixes);
        return reading;
    }
    if (auto table = enclosed(text, u"{{Deutsch Adjektiv Übersicht", u"}}")) {
        // For "schön" the pairs give "schöner als" and "am schönsten".
        static const std::vector<String> names = {u"Komparativ", u"Superlativ"};
        static const std::vector<String> prefixes = {u"als", u"am"};
        reading.classified = true;
        reading.search = withPartOfSpeech(search, u"a");
        reading.replacesInflections = true;
        reading.inflections =
            gatherWiktionaryInflections_forWord_andPrefix_inText_withPrefixList(names, *search, String(), *table, &prefixes);
        return reading;
    }

    // No table was found, so the article may describe an inflected form that only refers to its
    // base form. The reference is accepted only within the German part.
    const auto german = reduceTextToGerman(text);
    if (!german) return reading;
    // The braces are left open in the marker, so template names that continue after this word
    // match too; the parameters begin behind the next bar.
    const Range reference = find(*german, u"{{Grundformverweis");
    if (reference.isNotFound()) return reading;
    const Range bar = find(*german, u"|", reference.max());
    if (bar.isNotFound()) return reading;
    const Range close = find(*german, u"}}", bar.max());
    const String parameters = german->substringWithRange(
        {bar.max(), (close.isNotFound() ? german->length() : close.location) - bar.max()});
    String base = parameters;
    // The last parameter that isn't blank is taken as the base form: "{{Grundformverweis
    // Dekl|Haus|}}" has the parameters "Haus" and an empty one, which gives "Haus".
    for (const auto& part : parameters.componentsSeparatedByString(u"|"))
        if (const String t = trimmed(part); !t.isEmpty()) base = t;
    if (!NSString_NYXAdditions::isNaturalWord(base)) return reading;
    reading.classified = true;
    // Here the list holds the base form alone, and the reading's search entry is left unset.
    reading.inflections = {VLNDictionaryEntry::entryWithWord(base, VLNDictionaryEntrySource::Online)};
    return reading;
}

// ---- synonyms ---------------------------------------------------------------------------------------

VLNDictionaryEntries VLNWiktionaryReader::analyzeWictionarySynonymsForGerman(const ns::String& text) {
    VLNDictionaryEntries found;
    const auto german = reduceTextToGerman(text);
    if (!german) return found;
    for (const char16_t* name : {u"Synonyme", u"Sinnverwandte Wörter", u"Weibliche Wortformen", u"Verkleinerungsformen"}) {
        // A section ends at the next template that starts a line; the last one runs to the end of
        // the German part. A heading that is absent is skipped and the others are still read.
        const auto section = enclosed(*german, u"{{" + std::u16string(name) + u"}}", u"\n{{");
        if (!section) continue;
        for (const auto& line : section->componentsSeparatedByString(u"\n")) {
            String rest = line;
            // Scans backwards for the last colon and keeps what follows, so links in a label
            // before it are not taken as synonyms. ":[1] [[Nord]]: [[Heim]]" leaves " [[Heim]]". A
            // line without a colon is kept whole.
            for (ns::Integer i = line.length(); i > 0; --i)
                if (line.characterAtIndex(i - 1) == u':') {
                    rest = line.substringFromIndex(i);
                    break;
                }
            for (Range open = find(rest, u"[["); !open.isNotFound(); open = find(rest, u"[[", open.max())) {
                const Range close = find(rest, u"]]", open.max());
                // An opening without an end abandons the rest of this line only; the next line is
                // read as usual.
                if (close.isNotFound()) break;
                const String link = rest.substringWithRange({open.max(), close.location - open.max()});
                if (!link.isEmpty() && NSString_NYXAdditions::isNaturalPhrase_allowDiacritics(link, nullptr, true)) {
                    auto entry = VLNDictionaryEntry::entryWithWord(link, VLNDictionaryEntrySource::Online);
                    // The list is shared by the four sections, so a word linked in more than one
                    // of them appears once, at its first place.
                    if (!VLNDictionaryEntriesContain(found, *entry)) found.push_back(entry);
                }
                // An empty range at the closing brackets makes the loop continue from there.
                // Otherwise the next search would start inside the link just read and could find
                // another opening within it.
                open = Range{close.location, 0};
            }
        }
    }
    return found;
}
