#include "Platform/Foundation/Text/Collator.hpp"

#include <unicode/ucol.h>

namespace ns {

struct Collator::Impl {
    UCollator* collator = nullptr;
};

Collator::Collator(const String& localeIdentifier) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(localeIdentifier.UTF8String().c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("", &status);
    }
    // Secondary strength: base letters and accents count, case does not.
    if (impl_->collator) ucol_setStrength(impl_->collator, UCOL_SECONDARY);
}

Collator::~Collator() {
    if (impl_->collator) ucol_close(impl_->collator);
}

ComparisonResult Collator::localizedCaseInsensitiveCompare(const String& a, const String& b) const {
    if (!impl_->collator) return a.caseInsensitiveCompare(b);
    const auto& x = a.utf16();
    const auto& y = b.utf16();
    switch (ucol_strcoll(impl_->collator, reinterpret_cast<const UChar*>(x.data()), static_cast<int32_t>(x.size()),
                         reinterpret_cast<const UChar*>(y.data()), static_cast<int32_t>(y.size()))) {
    case UCOL_LESS: return OrderedAscending;
    case UCOL_GREATER: return OrderedDescending;
    default: return OrderedSame;
    }
}

}  // namespace ns
