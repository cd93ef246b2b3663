// The dictionary panel's page: the template, bubbles, lists, the result and
// no-word pages, the external-service and language buttons, the help page.
#include "Accessory/Panels/VLNAccessoryDictionaryViewController.hpp"

#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Dictionary/External/VLNDictionaryURLText.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"
#include "Shell/Themes/VLNTheme.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/UI/Device.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using ns::String;

// One mebibyte; readTemplate treats a larger file like a missing one.
constexpr std::uintmax_t cMaximumTemplateBytes = 1 << 20;
// getHTML looks for exactly this text, so a template has to write the tag the same way, including
// its quotes.
const String cContentMarker = u"<div id=\"content\">";
constexpr char16_t cNoBreakSpace = u'\u00A0';

// Guards templateFolder, which setTemplateFolder writes and loadTemplate reads.
std::mutex folderMutex;
std::optional<String> templateFolder;

using VLNAccessoryPanelTexts::dictionaryText;

// Text for HTML content and attribute values.
std::u16string escaped(const String& text) {
    std::u16string out;
    for (char16_t c : text.utf16()) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        // The single quote passes through unchanged, so attribute values built from this text have
        // to stand in double quotes.
        default: out += c;
        }
    }
    return out;
}

// Buttons get an entry of their own, so that they pass through the same bubble builder as
// dictionary words.
VLNDictionaryEntryPtr specialEntry(const String& title) { return VLNDictionaryEntry::entryWithWord(title, VLNDictionaryEntrySource::Special); }

std::optional<String> readTemplate(const String& path) {
    std::error_code error;
    // The error code form reports a missing file without throwing, and the size is known before
    // anything is read into memory.
    const auto size = std::filesystem::file_size(path.UTF8String(), error);
    if (error || size > cMaximumTemplateBytes) return std::nullopt;
    std::ifstream in(path.UTF8String(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return String::stringWithData_encoding(ns::Data::fromString(bytes.str()), ns::UTF8StringEncoding);
}

}  // namespace

// Passing no folder returns to the resource folder of the main bundle. A template that is already
// loaded stays until loadTemplate runs again.
void VLNAccessoryDictionaryViewController::setTemplateFolder(std::optional<ns::String> folder) {
    std::lock_guard lock(folderMutex);
    templateFolder = std::move(folder);
}

bool VLNAccessoryDictionaryViewController::loadTemplate() {
    String folder;
    {
        std::lock_guard lock(folderMutex);
        // The folder is copied under the lock, and the files are read after the lock is released.
        folder = templateFolder ? *templateFolder : ns::Bundle::mainBundle()->resourcePath();
    }
    // The folder is marked as a directory, so relative links resolve inside it and not beside it.
    // It is set even when no template is found.
    pHTMLBaseURL = ns::URL::fileURLWithPath_isDirectory(folder, true);
    // The file for the interface language comes first and the general one is the fallback. If the
    // language text is "de", VLNAccessoryDictionaryView-de.html is tried first.
    for (const String& name : {String(u"VLNAccessoryDictionaryView-" + dictionaryText(u"VLN_General_UILanguage").utf16() + u".html"),
                               String(u"VLNAccessoryDictionaryView.html")}) {
        if (auto text = readTemplate(folder.stringByAppendingPathComponent(name))) {
            pHTMLTemplate = *text;
            return true;
        }
    }
    // An earlier template is dropped on failure, so getHTML answers "n/a" instead of showing a
    // page from another folder.
    pHTMLTemplate = String();
    return false;
}

// The number picks the style class and also travels in the link. For word lists it is compared
// with pMaximizedClass as well, so 5 gives "c5" in each place.
ns::String VLNAccessoryDictionaryViewController::cssClass(ns::UInteger number) { return ns::stringWithFormat("c%lu", number); }

// How many words a list shows before a button for the rest takes over; the limit grows with the
// screen.
ns::UInteger VLNAccessoryDictionaryViewController::collapsedLength() {
    if (UIDevice_NYXAdditions::isPhoneInterface()) return 5;
    return UIDevice_NYXAdditions::isPadProBig() ? 20 : 10;
}

bool VLNAccessoryDictionaryViewController::isArrowDown() const {
    auto bar = pAccessoryViewController();
    // Only on the iPad does a downward arrow count; the pages then put the navigation buttons at
    // their end instead of at their start.
    return bar && bar->isPopoverArrowDown() && ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

// ---- bubbles and lists ------------------------------------------------------------------------------

ns::String VLNAccessoryDictionaryViewController::getWordBubble_withClass_specialID_interactive(
    const VLNDictionaryEntry& entry, ns::UInteger number, const std::optional<ns::String>& command, bool interactive) {
    std::u16string title = entry.getDisplayWord().utf16();
    while (title.size() <= 5) title = cNoBreakSpace + title + cNoBreakSpace;
    const std::u16string text = escaped(title);
    const std::u16string name = cssClass(number).utf16();
    if (!interactive) return u"<span class=\"bub " + name + u"\">" + text + u"</span>\n";
    const String word = entry.pWord().value_or(String());
    // The link has the form command-class-word. An ordinary word has no command, so its link
    // starts with the hyphen. The word comes from the entry itself, without the padding of the
    // title.
    const std::u16string link = escaped(command.value_or(String())) + u"-" + name + u"-" + VLNDictionaryURLComponent(word).utf16();
    // Arabic words get their own direction, so that they read correctly inside a page that runs
    // from left to right.
    const std::u16string style =
        NSString_NYXAdditions::isLanguage(word, u"ar") ? u" style=\"unicode-bidi:embed; direction:rtl;\"" : u"";
    return u"<a href=\"" + link + u"\"><span" + style + u" class=\"bub " + name + u"\">" + text + u"</span></a>\n";
}

ns::String VLNAccessoryDictionaryViewController::getWordBubbles_withClass_maxItems(const VLNDictionaryEntries& list,
                                                                                   ns::UInteger number,
                                                                                   ns::UInteger maxItems) {
    std::u16string out;
    // An empty list leaves no trace on the page, not even its anchor.
    if (list.empty() || maxItems == 0) return out;
    const ns::UInteger collapsed = collapsedLength();
    for (ns::UInteger i = 0; i < list.size(); ++i) {
        // The button appears only when a further word exists: with a limit of 5, five words are
        // shown alone, and six become five words and the button. The maximized list skips this
        // test.
        if (number != pMaximizedClass && i == collapsed) {
            out += getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_MoreButton")), number,
                                                                 String(u"more"), true).utf16();
            break;
        }
        // The anchor stands before the first word and carries the list's number, so a link within
        // the page can lead to the start of that list.
        if (i == 0) out += u"<a name=\"anchor" + String(std::to_string(number)).utf16() + u"\"></a>\n";
        out += getWordBubble_withClass_specialID_interactive(*list[i], number, std::nullopt, true).utf16();
        // The button to collapse the list follows the last word shown, whether the list ends there
        // or maxItems cuts it off.
        if (number == pMaximizedClass && (i + 1 == list.size() || i + 1 == maxItems))
            out += getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_LessButton")), number,
                                                                 String(u"less"), true).utf16();
        if (i + 1 >= maxItems) break;
    }
    return out;
}

ns::String VLNAccessoryDictionaryViewController::getExternalLookUpButton_forOperation(const ns::String& key,
                                                                                     const VLNDictionaryOperation* operation) {
    const String title = dictionaryText(key);
    // The colour class 10 and the command "external" are the same for all services; only the title
    // in the link tells them apart.
    String bubble = getWordBubble_withClass_specialID_interactive(*specialEntry(title), 10, String(u"external"), true);
    if (key != u"VLN_Dic_WiktionaryButton") return bubble;
    // Without an operation the value is 0, which gives the grey dot. A value of 1 gives green and
    // -1 gives red.
    const int page = operation ? operation->pWiktionaryHasPage() : 0;
    const String colour = page == 1    ? String(u"#18B603")
                          : page == -1 ? UIColor_NYXAdditions::hexColor(*ui::Color::redColor())
                                       : UIColor_NYXAdditions::hexColor(*ui::Color::darkGrayColor());
    // The padding has to match the one in the bubble builder exactly, because the replacement
    // below searches for the finished text. A different number of blanks would find nothing, and
    // the dot would be missing.
    std::u16string shown = title.utf16();
    while (shown.size() <= 5) shown = cNoBreakSpace + shown + cNoBreakSpace;
    // The angle brackets in the search text tie the match to the visible title, so the same word
    // inside the link address stays untouched.
    return bubble.stringByReplacingOccurrencesOfString_withString(
        u">" + escaped(shown) + u"<", u">" + escaped(shown) + u" <span style=\"color:" + colour.utf16() + u";\">•</span><");
}


ns::String VLNAccessoryDictionaryViewController::navigationButtons() {
    std::u16string out;
    for (const auto& [title, command] : {std::pair{u"Aa", u"case"}, std::pair{u"<<", u"prev"}, std::pair{u">>", u"next"}})
        out += getWordBubble_withClass_specialID_interactive(*specialEntry(title), 8, String(command), true).utf16();
    return out;
}

ns::String VLNAccessoryDictionaryViewController::languageBubbles() {
    auto dictionary = VLNDictionary::getInstance();
    const String current = dictionary->getCurrentLanguage();
    // The current language comes first with its full name and class 9; the others follow in short
    // form with class 8.
    std::u16string out = u"\n" + getWordBubble_withClass_specialID_interactive(
                                      *specialEntry(VLNDictionary::getRealNameOfLanguage(current)), 9, String(u"lang"), true)
                                      .utf16();
    for (const auto& language : dictionary->getListOfActivatedLanguages()) {
        if (language == current) continue;
        // A code of five characters is cut to its region, so "de_DE" gives "DE"; any other code is
        // shown whole in capitals, so "de" gives "DE" as well.
        const String title = language.length() == 5 ? language.substringFromIndex(3) : language.uppercaseString();
        out += u" " + getWordBubble_withClass_specialID_interactive(*specialEntry(title), 8, String(u"lang"), true).utf16();
    }
    out += getWordBubble_withClass_specialID_interactive(*specialEntry(String(u"\u00A0?\u00A0")), 8, String(u"help"), true).utf16();
    if (VLNDictionaryPredictionMenu::supportsPredictionMenu())
        out += getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_ShowPredictionMenu")), 8,
                                                             String(u"predictions"), true)
                   .utf16();
    return out;
}

// ---- pages ------------------------------------------------------------------------------------------------------------

ns::String VLNAccessoryDictionaryViewController::getFullList(VLNDictionaryOperation& op) {
    using List = VLNDictionaryList;
    const auto rating = op.pRating();
    // An operation without a rating or a searched word gives an empty text, so the page keeps its
    // frame and shows nothing in the content block.
    if (rating == VLNDictionaryRating::None) return {};
    const auto searched = op.pSearch();
    if (!searched) return {};
    const String word = searched->pWord().value_or(String());
    const ns::UInteger collapsed = collapsedLength();
    const auto limit = static_cast<ns::UInteger>(VLNDictionary::listLimit());

    std::u16string out;
    // A rating that came from Wiktionary takes class 2, whatever the rating itself says.
    const ns::UInteger ratingClass = op.pWiktionaryRating() ? 2 : static_cast<ns::UInteger>(rating);
    const std::u16string bubble = getWordBubble_withClass_specialID_interactive(*searched->copy(), ratingClass,
                                                                                std::nullopt, false).utf16();
    std::u16string learn;
    // A learned word can only be forgotten. Learning is offered only for unknown words of at least
    // two characters, so for all other words this part stays empty.
    if (op.pIsLearned()) {
        learn = getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_ForgetButton")), 8,
                                                              String(u"forget"), true).utf16();
    } else if (rating == VLNDictionaryRating::Unknown && word.length() >= 2) {
        learn = getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_LearnButton")), 8,
                                                              String(u"learn"), true).utf16() +
                getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_Learn1hButton")), 8,
                                                              String(u"learn1h"), true).utf16();
    }
    std::u16string history;
    // The newest entry is left out: a history of three words gives two bubbles. Writing the test
    // as i + 1 also holds for an empty history, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < pHistory.size(); ++i)
        history += getWordBubble_withClass_specialID_interactive(*specialEntry(pHistory[i]), 11, String(u"undo"), true).utf16();
    const bool down = isArrowDown();
    // Built once and placed either here at the top or at the end of the page, depending on the
    // arrow.
    const std::u16string navigation = navigationButtons().utf16();
    out += u"\n<p>\n" + bubble + learn + history;
    if (!down) out += u"<span class=\"floatright\">" + navigation + u"</span>";
    out += u"</p><p>\n";

    // Each list has its own number, because that number decides which one is maximized. Two lists
    // sharing a number would open and close together.
    out += getWordBubbles_withClass_maxItems(op.list(List::Inflections), 12, limit).utf16();
    out += getWordBubbles_withClass_maxItems(op.list(List::Adjacents), 7, limit).utf16();
    const auto synonyms = op.list(List::Synonyms);
    const auto extended = op.list(List::SynonymsExtended);
    if (pMaximizedClass == 4) {
        // The extended list takes over only when it has more to offer; otherwise the plain
        // synonyms are shown in full.
        out += getWordBubbles_withClass_maxItems(extended.size() > synonyms.size() ? extended : synonyms, 4, limit).utf16();
    } else {
        out += getWordBubbles_withClass_maxItems(synonyms, 4, limit).utf16();
        // With more synonyms than the limit the list has already added its own button. This one
        // covers a short list whose extended form is longer: 4 synonyms and 9 extended ones at a
        // limit of 10 still get a button, and never two.
        if (synonyms.size() <= collapsed && extended.size() > synonyms.size())
            out += getWordBubble_withClass_specialID_interactive(*specialEntry(dictionaryText(u"VLN_Dic_MoreButton")), 4,
                                                                 String(u"more"), true).utf16();
    }

    const VLNDictionaryEntries modes[] = {op.list(List::Completions), op.list(List::Fragments), op.list(List::Suffixes)};
    const std::size_t total = modes[0].size() + modes[1].size() + modes[2].size();
    ns::UInteger mode = pCompletionMode % 3;
    // Moves on from an empty mode to the next one that has words, going from 2 back to 0. A total
    // above 0 guarantees that the loop ends. While the look-up is running the chosen mode stays,
    // even if it is still empty.
    if (total > 0 && pLookUpDone)
        while (modes[mode].empty()) mode = (mode + 1) % 3;
    // The button to change the mode makes sense only if another mode has words: with 4, 0 and 3
    // entries, mode 0 shows 4 of 7 and gets the button.
    if (modes[mode].size() < total) {
        static const char16_t* titles[] = {u"xxx…", u"…x…", u"…xxx"};
        out += getWordBubble_withClass_specialID_interactive(*specialEntry(titles[mode]), 8, String(u"completion"), true).utf16();
    }
    out += getWordBubbles_withClass_maxItems(modes[mode], 6, limit).utf16();
    out += getWordBubbles_withClass_maxItems(op.list(List::Suggestions), 5, limit).utf16();
    out += u"</p>";

    auto dictionary = VLNDictionary::getInstance();
    std::vector<const char16_t*> languageSlots;
    const char16_t* similar = nullptr;
    // The first match wins, so only one language adds its services, and the extended dictionary is
    // asked before the standard one of the same language. With no match the list stays empty and
    // only the general services appear.
    if (dictionary->isExtendedDictionaryActive(u"de_DE"))
        languageSlots = {u"VLN_Dic_DudenButton", u"VLN_Dic_UniLeipzigButton", u"VLN_Dic_DWDSButton"}, similar = u"VLN_Dic_FindSimilar";
    else if (dictionary->isStandardDictionaryActive(u"de"))
        languageSlots = {u"VLN_Dic_DWDSButton"}, similar = u"VLN_Dic_FindSimilar";
    else if (dictionary->isExtendedDictionaryActive(u"en_EN"))
        languageSlots = {u"VLN_Dic_OxfordButton", u"VLN_Dic_EtymologyButton", u"VLN_Dic_Wordnik", u"VLN_Dic_WolframAlpha"};
    else if (dictionary->isStandardDictionaryActive(u"en"))
        languageSlots = {u"VLN_Dic_OxfordButton"};
    else if (dictionary->isExtendedDictionaryActive(u"fr_FR"))
        languageSlots = {u"VLN_Dic_CNRTLButton", u"VLN_Dic_UniCaenButton", u"VLN_Dic_AutrefoisButton"};
    else if (dictionary->isStandardDictionaryActive(u"fr"))
        languageSlots = {u"VLN_Dic_CNRTLButton"};
    else if (dictionary->isExtendedDictionaryActive(u"es_ES"))
        languageSlots = {u"VLN_Dic_RAEButton", u"VLN_Dic_LexicoESButton"};
    else if (dictionary->isStandardDictionaryActive(u"es"))
        languageSlots = {u"VLN_Dic_RAEButton"};
    out += u"<p style=\"text-align:left;\">\n";
    // These three services appear whatever dictionaries are active. The operation is passed along
    // for the colour of the Wiktionary dot.
    for (const char16_t* key : {u"VLN_Dic_WikipediaButton", u"VLN_Dic_WiktionaryButton", u"VLN_Dic_GoogleTranslateButton"})
        out += getExternalLookUpButton_forOperation(key, &op).utf16();
    for (const char16_t* key : languageSlots) out += getExternalLookUpButton_forOperation(key, &op).utf16();
    if (dictionary->isExtendedDictionaryAvailable(std::nullopt))
        out += getExternalLookUpButton_forOperation(u"VLN_Dic_TatoebaButton", &op).utf16();
    // Set only in the two German branches above.
    if (similar) out += getExternalLookUpButton_forOperation(similar, &op).utf16();

    out += languageBubbles().utf16();
    if (down) out += u"\n<span class=\"floatright\">" + navigation + u"</span>\n";
    out += u"</p>";
    return out;
}

// The page for the case without an operation: it has no word, lists or history, only navigation,
// languages and, with a German dictionary, the search for similar words.
ns::String VLNAccessoryDictionaryViewController::getNoWordList() {
    const bool down = isArrowDown();
    const std::u16string navigation = navigationButtons().utf16();
    std::u16string out;
    if (!down) out += u"<span class=\"floatright\">" + navigation + u"</span></p><p>\n";
    out += languageBubbles().utf16();
    auto dictionary = VLNDictionary::getInstance();
    // No operation is needed here, since only the Wiktionary button reads it.
    if (dictionary->isExtendedDictionaryActive(u"de_DE") || dictionary->isStandardDictionaryActive(u"de"))
        out += getExternalLookUpButton_forOperation(u"VLN_Dic_FindSimilar", nullptr).utf16();
    if (down) out += u"\n<span class=\"floatright\">" + navigation + u"</span>\n";
    out += u"</p>";
    return out;
}

ns::String VLNAccessoryDictionaryViewController::getHTML(const std::shared_ptr<VLNDictionaryOperation>& operation) {
    const ns::Range start = pHTMLTemplate.rangeOfString(cContentMarker);
    if (start.isNotFound()) return u"n/a";
    // The search starts behind the marker and stops at the first closing tag, so the content block
    // in the template must not hold a div of its own.
    const ns::Range end = pHTMLTemplate.rangeOfString_options_range(
        u"</div>", static_cast<ns::StringCompareOptions>(0), {start.max(), pHTMLTemplate.length() - start.max()});
    if (end.isNotFound()) return u"n/a";
    const String content = operation ? getFullList(*operation) : getNoWordList();
    // Only the text between the two tags is replaced: with the marker ending at 118 and the
    // closing tag at 130, these 12 characters give way to the content. The result is a new string,
    // so the next page starts from the unchanged template again.
    return pHTMLTemplate.stringByReplacingCharactersInRange_withString({start.max(), end.location - start.max()}, content);
}

// The help page is the template with its own content left in place, so loadTemplate has to have
// run before. The theme's text colour is written over each placeholder.
ns::String VLNAccessoryDictionaryViewController::getHelpPage() const {
    ui::ColorPtr colour;
    if (auto manager = VLNThemeManager::sharedManager())
        if (auto theme = manager->currentTheme()) colour = theme->pTextViewTextColor();
    // Black stands in when there is no theme manager, no current theme or no colour in it, so the
    // dereference below has a colour in each case.
    if (!colour) colour = ui::Color::blackColor();
    return pHTMLTemplate.stringByReplacingOccurrencesOfString_withString(u"xxxxx", UIColor_NYXAdditions::hexColor(*colour));
}
