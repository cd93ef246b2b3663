// The facade's answers to the subsystems below it: the editor asks for the
// current language, lookups and the prediction menu through its service registry, the book metadata for the
// current and the supported languages through its language source. Both ask
// the shared facade afresh, so a reset of the shared instances leaves no
// stale facade behind.
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Online/VLNOnlineDictionary.hpp"
#include "Dictionary/Facade/VLNDictionaryEditorBridge.hpp"
#include "Dictionary/Facade/VLNDictionaryRootController.hpp"
#include "Dictionary/Prediction/VLNDictionaryPredictionMenu.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/EPUB/VLNLanguageSource.hpp"

namespace {

class DictionaryEditorServices final : public VLNDictionaryServices {
public:
    ns::String getCurrentLanguage() const override { return VLNDictionary::getInstance()->getCurrentLanguage(); }
    bool isValidLookupWord(const ns::String& word) const override {
        return VLNDictionaryEditorBridge::isValidLookupWord(word);
    }
    void lookUp_operationType_startDelay_cancelPriorOperation_delegate(const ns::String& word, ns::UInteger type,
                                                                       double delay, bool cancelPrior,
                                                                       std::weak_ptr<VLNTextView> delegate) override {
        VLNDictionaryEditorBridge::lookUp(word, static_cast<unsigned>(type), delay, cancelPrior,
                                          [delegate](const VLNDictionaryEditorBridge::Result& result) {
                                              if (auto view = delegate.lock())
                                                  view->lookUpDone({result.word, result.rating, result.wiktionaryRating});
                                          });
    }
    void addText(const ns::String& text) override { VLNDictionaryEditorBridge::addTextToCorpus(text); }
    void updateMenu(VLNTextView& view) override { VLNDictionaryPredictionMenu::getInstance()->updateMenu(view); }
    ns::ObjectPtr predictionMenu() const override { return VLNDictionaryPredictionMenu::getInstance(); }
    void doPredictionMenuActionWithIndex_andSender(ns::Integer index, const ns::ObjectPtr& sender) override {
        VLNDictionaryPredictionMenu::getInstance()->doPredictionMenuActionWithIndex_andSender(index, sender);
    }
    void setNaturalMenuChangedSelection() override {
        VLNDictionaryPredictionMenu::getInstance()->setNaturalMenuChangedSelection();
    }
};

class DictionaryLanguageSource final : public VLNLanguageSource {
public:
    ns::String getCurrentLanguage() const override { return VLNDictionary::getInstance()->getCurrentLanguage(); }
    std::vector<ns::String> getListOfSupportedLanguages() const override {
        return VLNDictionary::getListOfSupportedLanguages();
    }
};

}  // namespace

void VLNDictionary::registerServices() {
    // The root controller's current text view: a stand-in until the app shell registers its own.
    if (!getInstance()->pRootViewController())
        getInstance()->setPRootViewController(std::make_shared<VLNCurrentTextViewStandIn>());
    VLNEditorServices::setDictionary(std::make_shared<DictionaryEditorServices>());
    VLNLanguageSource::registerSource(std::make_shared<DictionaryLanguageSource>());
    // Full lookups ask Wiktionary while the shared reachability reports the internet.
    getInstance()->setPOnlineDictionary(VLNOnlineDictionary::getInstance());
}
