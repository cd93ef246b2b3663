// Where the book metadata learns the dictionary's languages. The dictionary
// sits above the formats in the building order, so it registers its source
// here at start-up; tests register a fake. Without a registered source the
// current language is empty and the supported list is empty.
#pragma once

#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <vector>

class VLNLanguageSource {
public:
    virtual ~VLNLanguageSource() = default;
    // The identifier of the dictionary's current language ("de_DE").
    virtual ns::String getCurrentLanguage() const = 0;
    // The supported language identifiers, in the dictionary's order.
    virtual std::vector<ns::String> getListOfSupportedLanguages() const = 0;

    // Null removes the registered source. Dropped by the tests' reset of shared instances.
    static void registerSource(std::shared_ptr<VLNLanguageSource> source);
    // The registered source, or null.
    static std::shared_ptr<VLNLanguageSource> registeredSource();
};
