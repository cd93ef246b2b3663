// A lookup delegate for tests: the messages it received in order
// ("done", "update", "cancelled"), the last operation, and whether the
// lookup has ended. The operation holds its delegate and the recorder holds
// the operation, so a fixture lets go of `last` when its test ends
// (`forgetOperations`); a late update may still arrive until then.
#pragma once

#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include <memory>
#include <string>
#include <vector>

class Recorder : public VLNDictionaryDelegate {
public:
    std::vector<std::string> messages;
    std::shared_ptr<VLNDictionaryOperation> last;
    bool finished = false;
    void lookUpDone(VLNDictionaryOperation& o) override { note("done", o); }
    void lookUpUpdate(VLNDictionaryOperation& o) override { note("update", o); }
    void lookUpCanceled(VLNDictionaryOperation& o) override { note("cancelled", o); }

    // Breaks the recorder ↔ operation cycle of every recorder given.
    static void forgetOperations(const std::vector<std::shared_ptr<Recorder>>& recorders) {
        for (const auto& recorder : recorders) recorder->last.reset();
    }

private:
    void note(const char* message, VLNDictionaryOperation& o) {
        messages.push_back(message);
        last = std::static_pointer_cast<VLNDictionaryOperation>(o.shared_from_this());
        finished = finished || std::string(message) != "update";
    }
};
