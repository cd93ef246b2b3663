// The configuration intent's response, the protocol of an object that
// answers the intent, and the typed resolution results of its parameters.
// The widget's intent is only configured and resolved: nothing in the system
// makes a response or handles it, but the types exist for the Intents
// framework's shape.
#pragma once

#include "Extensions/Intent/VLNZeredezIntent.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <optional>
#include <vector>

// The standard response codes of a custom intent.
enum VLNZeredezIntentResponseCode : ns::Integer {
    VLNZeredezIntentResponseCodeUnspecified = 0,
    VLNZeredezIntentResponseCodeReady = 1,
    VLNZeredezIntentResponseCodeContinueInApp = 2,
    VLNZeredezIntentResponseCodeInProgress = 3,
    VLNZeredezIntentResponseCodeSuccess = 4,
    VLNZeredezIntentResponseCodeFailure = 5,
    VLNZeredezIntentResponseCodeFailureRequiringAppLaunch = 6,
};
// Nothing for raw values outside 0 to 6.
std::optional<VLNZeredezIntentResponseCode> VLNZeredezIntentResponseCodeFromRaw(ns::Integer raw);

class VLNZeredezIntentResponse {
public:
    VLNZeredezIntentResponse() = default;
    // From an archive: the code starts at 0, the base keeps the activity.
    explicit VLNZeredezIntentResponse(const ns::Dictionary& archive);
    // The activity is kept by its type: the system makes the object when it
    // continues the response in the app.
    VLNZeredezIntentResponse(VLNZeredezIntentResponseCode code, std::optional<ns::String> userActivityType)
        : code_(code), userActivityType_(std::move(userActivityType)) {}

    VLNZeredezIntentResponseCode code() const { return code_; }
    void setCode(VLNZeredezIntentResponseCode code) { code_ = code; }
    const std::optional<ns::String>& userActivityType() const { return userActivityType_; }

private:
    VLNZeredezIntentResponseCode code_ = VLNZeredezIntentResponseCodeUnspecified;
    std::optional<ns::String> userActivityType_;
};

// A section of choices in an options collection (a title of nil for an untitled one).
struct VLNOpenDocumentsSection {
    std::optional<ns::String> title;
    std::vector<VLNOpenDocuments> items;
};
using VLNOpenDocumentsCollection = std::vector<VLNOpenDocumentsSection>;

// The answering object. Only the first operation is required; the optional
// ones say so by returning false from their `supports…` question.
class VLNZeredezIntentHandling {
public:
    virtual ~VLNZeredezIntentHandling() = default;

    virtual void provideChosenDocumentOptionsCollectionForZeredez_withCompletion(
        const VLNZeredezIntent& intent,
        ns::Block<void(const VLNOpenDocumentsCollection& collection, const ns::ErrorPtr& error)> completion) = 0;

    virtual bool supportsConfirm() const { return false; }
    virtual void confirmZeredez_completion(const VLNZeredezIntent&, ns::Block<void(const VLNZeredezIntentResponse&)>) {}
    virtual bool supportsHandle() const { return false; }
    virtual void handleZeredez_completion(const VLNZeredezIntent&, ns::Block<void(const VLNZeredezIntentResponse&)>) {}
    virtual std::optional<VLNOpenDocuments> defaultChosenDocumentForZeredez(const VLNZeredezIntent&) { return std::nullopt; }
    virtual bool supportsProvideChosenDocumentOptions() const { return false; }
    virtual void provideChosenDocumentOptionsForZeredez_withCompletion(
        const VLNZeredezIntent&, ns::Block<void(const std::vector<VLNOpenDocuments>&, const ns::ErrorPtr&)>) {}
};

// Resolution results: what the configuration screen makes of a value.
enum class VLNResolutionKind { Success, ConfirmationRequired, Disambiguation };

template <class Value>
struct VLNResolutionResult {
    VLNResolutionKind kind;
    std::vector<Value> values;  // one value, or the choices of a disambiguation
};

// One class per enumeration over the enumeration base (raw values).
template <class Enumeration>
struct VLNEnumResolutionResult : VLNResolutionResult<ns::Integer> {
    static VLNEnumResolutionResult success(Enumeration resolved) { return {{VLNResolutionKind::Success, {resolved}}}; }
    static VLNEnumResolutionResult confirmationRequired(Enumeration toConfirm) {
        return {{VLNResolutionKind::ConfirmationRequired, {toConfirm}}};
    }
};

struct VLNExtractionMethodsResolutionResult : VLNEnumResolutionResult<VLNExtractionMethods> {
    static VLNExtractionMethodsResolutionResult successWithResolvedExtractionMethods(VLNExtractionMethods value) { return {success(value)}; }
    static VLNExtractionMethodsResolutionResult confirmationRequiredWithExtractionMethodsToConfirm(VLNExtractionMethods value) {
        return {confirmationRequired(value)};
    }
};
struct VLNRotationDelaysResolutionResult : VLNEnumResolutionResult<VLNRotationDelays> {
    static VLNRotationDelaysResolutionResult successWithResolvedRotationDelays(VLNRotationDelays value) { return {success(value)}; }
    static VLNRotationDelaysResolutionResult confirmationRequiredWithRotationDelaysToConfirm(VLNRotationDelays value) {
        return {confirmationRequired(value)};
    }
};
struct VLNFontSizesResolutionResult : VLNEnumResolutionResult<VLNFontSizes> {
    static VLNFontSizesResolutionResult successWithResolvedFontSizes(VLNFontSizes value) { return {success(value)}; }
    static VLNFontSizesResolutionResult confirmationRequiredWithFontSizesToConfirm(VLNFontSizes value) {
        return {confirmationRequired(value)};
    }
};
struct VLNColorThemesResolutionResult : VLNEnumResolutionResult<VLNColorThemes> {
    static VLNColorThemesResolutionResult successWithResolvedColorThemes(VLNColorThemes value) { return {success(value)}; }
    static VLNColorThemesResolutionResult confirmationRequiredWithColorThemesToConfirm(VLNColorThemes value) {
        return {confirmationRequired(value)};
    }
};

// The object base's untyped forms do not exist here, so calling them cannot
// compile: only the typed forms below are offered.
struct VLNOpenDocumentsResolutionResult : VLNResolutionResult<VLNOpenDocuments> {
    static VLNOpenDocumentsResolutionResult successWithResolvedOpenDocuments(const VLNOpenDocuments& value) {
        return {{VLNResolutionKind::Success, {value}}};
    }
    static VLNOpenDocumentsResolutionResult disambiguationWithOpenDocumentssToDisambiguate(std::vector<VLNOpenDocuments> values) {
        return {{VLNResolutionKind::Disambiguation, std::move(values)}};
    }
    static VLNOpenDocumentsResolutionResult confirmationRequiredWithOpenDocumentsToConfirm(const VLNOpenDocuments& value) {
        return {{VLNResolutionKind::ConfirmationRequired, {value}}};
    }
};
