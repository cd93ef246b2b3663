// The Intents extension's principal object: it answers the widget's one
// dynamic question, which documents the widget may show, from the document
// list the app last wrote into the app group. It never writes the suite.
// Its diagnostic lines go to the standard output.
#pragma once

#include "Extensions/Intent/VLNZeredezIntentResponse.hpp"

class IntentHandler final : public VLNZeredezIntentHandling {
public:
    IntentHandler() = default;

    // Not consulted: the diagnostic lines are printed in any case.
    bool debugLogSwitch = false;

    // The handler itself, whatever the intent.
    VLNZeredezIntentHandling& handlerForIntent(const VLNZeredezIntent& intent);

    // One untitled section with the document choices; called once, before returning, without error.
    void provideChosenDocumentOptionsCollectionForZeredez_withCompletion(
        const VLNZeredezIntent& intent,
        ns::Block<void(const VLNOpenDocumentsCollection& collection, const ns::ErrorPtr& error)> completion) override;
};
