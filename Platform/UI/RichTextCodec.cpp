// The process-wide list of rich-text codecs, emptied between tests.
#include "Platform/UI/RichTextCodec.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"

#include <algorithm>
#include <mutex>

namespace ui {

namespace {

// The mutex guards the vector; each function below takes it before touching the list.
struct Registry {
    std::mutex mutex;
    std::vector<RichTextCodecPtr> codecs;
};

// Callers keep the returned pointer in a local declared before the lock, so the mutex outlives the
// guard that holds it.
std::shared_ptr<Registry> registry() { return ns::SharedInstance<Registry>::get(); }

}  // namespace

void RichTextCodecRegistry::registerCodec(const RichTextCodecPtr& codec) {
    if (!codec) return;
    auto r = registry();
    std::lock_guard lock(r->mutex);
    auto same = std::find_if(r->codecs.begin(), r->codecs.end(),
                             [&](const RichTextCodecPtr& c) { return c->pasteboardType() == codec->pasteboardType(); });
    if (same != r->codecs.end()) {
        *same = codec;
    } else {
        r->codecs.push_back(codec);
    }
}

void RichTextCodecRegistry::unregisterCodecForType(const ns::String& type) {
    auto r = registry();
    std::lock_guard lock(r->mutex);
    std::erase_if(r->codecs, [&](const RichTextCodecPtr& c) { return c->pasteboardType() == type; });
}

std::vector<RichTextCodecPtr> RichTextCodecRegistry::codecs() {
    auto r = registry();
    std::lock_guard lock(r->mutex);
    // Returns a copy made under the lock, so a caller can walk it while another thread registers
    // codecs; later changes do not show in it.
    return r->codecs;
}

}  // namespace ui
