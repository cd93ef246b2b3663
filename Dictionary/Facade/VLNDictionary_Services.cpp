// The facade's answers to the subsystems below it: the editor asks for the
// current language through its service registry, the book metadata for the
// current and the supported languages through its language source. Both ask
// the shared facade afresh, so a reset of the shared instances leaves no
// stale facade behind.
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Editor/TextView/VLNEditorServices.hpp"
#include "Formats/EPUB/VLNLanguageSource.hpp"

namespace {

class DictionaryEditorServices final : public VLNDictionaryServices {
public:
    ns::String getCurrentLanguage() const override { return VLNDictionary::getInstance()->getCurrentLanguage(); }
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
    VLNEditorServices::setDictionary(std::make_shared<DictionaryEditorServices>());
    VLNLanguageSource::registerSource(std::make_shared<DictionaryLanguageSource>());
}
