// The dictionary panel: explains the word at the cursor. It follows the
// cursor (0.5 s after text or selection changes), asks the dictionary for a
// full lookup of the word there, renders the results as a page in its web
// view (partial results at most every 0.2 s, final ones as soon as the web
// view is idle), keeps the words the user moved through as a history (and up
// to 50 archived histories), and acts on the page's links, whose last path
// component reads "command-cN-word": replace the word, insert a next word,
// learn or forget, toggle case, jump to the next unknown word, switch the
// dictionary language, look up outside, open the prediction menu.
//
// The page comes from the template "VLNAccessoryDictionaryView-<ui>.html"
// (or "VLNAccessoryDictionaryView.html") of the app's resources; its
// `<div id="content">` up to the first "</div>" is replaced by each page.
// Words and display forms are HTML-escaped in text and percent-encoded in
// links.
//
// Example:
//   auto panel = std::make_shared<VLNAccessoryDictionaryViewController>();
//   panel->view();                           // loads the template
//   panel->getHTML(operation);               // the page of a finished lookup
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"
#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Web/WebView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLNDictionaryOperation;

class VLNAccessoryDictionaryViewController : public VLNAccessoryChildViewController,
                                             public VLNDictionaryDelegate,
                                             public wk::WebViewDelegate,
                                             public VLNAccessoryPanelDumping {
public:
    static constexpr std::size_t cMaximumOldHistories = 50;
    static constexpr double cRenderThrottle = 0.2;
    static constexpr double cDoneRetry = 0.1;
    static constexpr double cFollowDelay = 0.5;
    static constexpr double cPanelHeight = 121;
    inline static const ns::String cCompletionModeKey = u"cVLNDictionaryCompletionModePersistenceID";

    VLNAccessoryDictionaryViewController();
    ~VLNAccessoryDictionaryViewController() override;
    ns::String className() const override { return u"VLNAccessoryDictionaryViewController"; }

    // ---- state
    wk::WebViewPtr pWebView;
    ns::String pHTMLTemplate;
    ns::URLPtr pHTMLBaseURL;
    std::optional<ns::String> pCurrentWord;
    std::shared_ptr<VLNDictionaryOperation> pCurrentOperation;
    bool pLookUpDone = true;
    ns::Date pLastUpdate;
    ns::UInteger pMaximizedClass = 0;
    ns::UInteger pCompletionMode = 0;
    bool pScrollToBottom = false;
    std::vector<ns::String> pHistory;
    std::vector<std::vector<ns::String>> pOldHistories;

    // ---- panel hooks
    void viewDidLoad() override;
    void willOpen() override;
    void willClose() override;
    void textViewDidChange(VLNTextView& textView) override;
    void textViewDidChangeSelection(VLNTextView& textView) override;
    void handleMemoryWarning() override;
    void resizeBehavior() override;

    // ---- lookup results (forwarded by the bar while the panel is shown)
    void lookUpUpdate(VLNDictionaryOperation& operation) override;
    void lookUpDone(VLNDictionaryOperation& operation) override;
    void lookUpCanceled(VLNDictionaryOperation& operation) override;

    // ---- web view
    bool webView_shouldStartLoadWithRequest_navigationType(wk::WebView&, const ns::URLRequest& request,
                                                           wk::NavigationType) override;
    void webViewDidFinishLoad(wk::WebView&) override;

    // ---- own operations
    void updateContent();
    void updateCurrentWordWithDelay(double delay);
    void updateWord_withDelay(const ns::String& word, double delay);
    void reloadCurrentWord();
    void updateHistoryForWord(const ns::String& word);
    void loadCurrentOperation();
    void clearWebView(bool showHelp);
    void resizeHeightToContent();
    void scrollWebViewToBottom();
    bool evaluateButtonForRequest(const ns::URLRequest& request);

    // ---- the links of the shown page (+Links.cpp)
    // A link the panel acts on: its command ("learn", "lang", "external",
    // "x" …), the word it carries (a button's title, or the word put in) and
    // the link as written in the page. Links the web view loads itself
    // (addresses, anchors) are not among them.
    struct PageLink {
        ns::String command;
        ns::String word;
        ns::String href;
    };
    // In the page's order; empty before the first page.
    std::vector<PageLink> pageLinks() const;
    // Taps the link as the web view does, so the panel decides on it.
    void followPageLink(const PageLink& link);
    // "word", "history" and "links" for the session's dump.
    std::vector<std::string> panelJSONMembers() const override;

    // ---- the page
    ns::String getHTML(const std::shared_ptr<VLNDictionaryOperation>& operation);
    ns::String getFullList(VLNDictionaryOperation& operation);
    ns::String getNoWordList();
    ns::String getHelpPage() const;
    ns::String getWordBubble_withClass_specialID_interactive(const VLNDictionaryEntry& entry, ns::UInteger cssClass,
                                                             const std::optional<ns::String>& command, bool interactive);
    ns::String getWordBubbles_withClass_maxItems(const VLNDictionaryEntries& list, ns::UInteger cssClass,
                                                 ns::UInteger maxItems);
    ns::String getExternalLookUpButton_forOperation(const ns::String& key, const VLNDictionaryOperation* operation);
    static ns::String cssClass(ns::UInteger number);
    // Collapsed list length: 5 phone, 20 large tablet, 10 otherwise.
    static ns::UInteger collapsedLength();
    // Reads the template for the interface language; false when there is none.
    bool loadTemplate();
    // Where templates are read from; nil: the app's resources.
    static void setTemplateFolder(std::optional<ns::String> folder);

    std::shared_ptr<VLNAccessoryDictionaryViewController> self();

private:
    void after(const char* selector, double delay, std::function<void()> call);
    void cancel(const char* selector);
    void applyWordBubble(const ns::String& word, ns::UInteger number, bool undo);
    void externalLookUp(const ns::String& title);
    void switchLanguage(ns::String word);
    ns::Range nearestWord() const;
    bool isArrowDown() const;
    ns::String navigationButtons();
    ns::String languageBubbles();
};
