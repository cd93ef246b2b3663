// The document choices of the widget's configuration screen.
#include "Extensions/Intents/IntentHandler.hpp"

#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Shell/AppGroup/VLNZeredezWidgetData.hpp"

#include <iostream>

namespace {

// Answers the platform's request for the documents a widget can show. The handler returns itself
// for an intent, then wraps the pairs read from the shared widget data in a single collection and
// passes it to the completion block. The list is read afresh on each request, so nothing is cached
// here. Each step prints a line, the first two with the current time and the last with the list's
// size.
void printLine(const ns::String& line) { std::cout << line.UTF8String() << std::endl; }

}  // namespace

VLNZeredezIntentHandling& IntentHandler::handlerForIntent(const VLNZeredezIntent&) {
    printLine(ns::String::stringWithFormat(u"VLNW.IntentHandler.handler() at %@ ...", ns::Date::now().description()));
    return *this;
}

void IntentHandler::provideChosenDocumentOptionsCollectionForZeredez_withCompletion(
    const VLNZeredezIntent&, ns::Block<void(const VLNOpenDocumentsCollection& collection, const ns::ErrorPtr& error)> completion) {
    printLine(ns::String::stringWithFormat(u"VLNW.IntentHandler.provideChosenDocumentOptionsCollection() at %@ ...",
                                           ns::Date::now().description()));
    const VLNOpenDocumentsCollection collection{{std::nullopt, VLNOpenDocuments::getDocuments()}};
    ns::callOnceAndClear(completion, collection, ns::ErrorPtr());
}

std::vector<VLNOpenDocuments> VLNOpenDocuments::getDocuments() {
    // A copy of the list per call: the platform may ask from any thread.
    const ns::Array list = VLNZeredezWidgetData::sharedInstance()->getDocList();
    printLine(ns::String::stringWithFormat(u"VLNW.VLNOpenDocuments.getDocuments() = %ld", static_cast<long>(list.size())));
    std::vector<VLNOpenDocuments> choices;
    for (const auto& entry : list) {
        const ns::Array* fields = entry.array();
        // A usable entry has strings at index 0 (identifier) and index 1 (display string). Others
        // are skipped, so fewer choices than the printed count may come back: {a, A}, {b}, {c, C}
        // prints 3 and gives two.
        if (!fields || fields->size() < 2) continue;
        const ns::String* identifier = (*fields)[0].string();
        const ns::String* displayString = (*fields)[1].string();
        if (!identifier || !displayString) continue;
        choices.emplace_back(*identifier, *displayString);
    }
    return choices;
}
