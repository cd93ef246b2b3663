// The one registered language source, kept as a shared instance so that the
// tests' reset drops it.
#include "Formats/EPUB/VLNLanguageSource.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

namespace {

struct RegisteredLanguageSource {
    std::shared_ptr<VLNLanguageSource> source;
};

}  // namespace

void VLNLanguageSource::registerSource(std::shared_ptr<VLNLanguageSource> source) {
    ns::SharedInstance<RegisteredLanguageSource>::get()->source = std::move(source);
}

std::shared_ptr<VLNLanguageSource> VLNLanguageSource::registeredSource() {
    return ns::SharedInstance<RegisteredLanguageSource>::get()->source;
}
