/*
 * Orders strings through one ICU collator, opened in the constructor and closed in the destructor.
 * Comparison and sort keys both use that handle, so they share its strength and digit settings.
 * When none could be opened, both work on the plain text without regard to case.
 */
#include "Platform/Foundation/Text/Collator.hpp"

#include <unicode/ucol.h>

namespace ns {

struct Collator::Impl {
    UCollator* collator = nullptr;
};

Collator::Collator(const String& localeIdentifier, CollatorStrength strength, CollatorDigits digits)
    : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(localeIdentifier.UTF8String().c_str(), &status);
    if (U_FAILURE(status)) {
        // ICU calls return at once when handed a failure code, so it must be cleared before the
        // second attempt.
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("", &status);
    }
    if (!impl_->collator) return;
    // Letter case weighs in at the tertiary level, which neither choice reaches, so "a" and "A"
    // compare as the same.
    ucol_setStrength(impl_->collator, strength == CollatorStrength::Primary ? UCOL_PRIMARY : UCOL_SECONDARY);
    if (digits == CollatorDigits::AsNumbers) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(impl_->collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    }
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

std::string Collator::sortKey(const String& string) const {
    if (!impl_->collator) return string.lowercaseString().UTF8String();
    const auto& units = string.utf16();
    const auto* text = reinterpret_cast<const UChar*>(units.data());
    const auto length = static_cast<int32_t>(units.size());
    // Without a buffer this call just measures: it returns the bytes needed, final zero included,
    // and the second call fills them in.
    const int32_t size = ucol_getSortKey(impl_->collator, text, length, nullptr, 0);
    if (size <= 0) return {};
    std::string key(static_cast<std::size_t>(size), '\0');
    ucol_getSortKey(impl_->collator, text, length, reinterpret_cast<uint8_t*>(key.data()), size);
    // The key ends with a zero byte, which no comparison of keys needs.
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

}  // namespace ns
