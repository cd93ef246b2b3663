// The corpus store: loading and the one move out of the user defaults, adds
// and their bounds, the coalesced save, memory warnings and the background
// clean-up of near-duplicate lines.
#include "Dictionary/Corpus/VLNDictionaryCorpus.hpp"

#include "Dictionary/Corpus/VLNCorpusSubstringIndex.hpp"
#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/FileLock.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Toolkit/Additions/NYXPerformance.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Ranges.hpp"
#include "Toolkit/Text/NYXFuzzy.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <unordered_set>
#include <vector>

namespace {

const ns::String cPersistenceID = u"cVLNDictionaryCorpusPersistenceID";
const ns::String cAddSelector = u"addText:";
const ns::String cSaveSelector = u"limitCorpusAndSave";
const ns::String cCleanupSelector = u"cleanupCorpus";

struct SharedCorpus {
    std::shared_ptr<VLNDictionaryCorpus> corpus;
};

// The corpus's non-empty lines, without their line feeds.
std::vector<std::u16string> linesOfCorpus(const ns::String& corpus) {
    std::vector<std::u16string> lines;
    const std::u16string& units = corpus.utf16();
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t end = units.find(u'\n', start);
        if (end == std::u16string::npos) end = units.size();
        if (end > start) lines.emplace_back(units, start, end - start);
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::shared_ptr<VLNDictionaryCorpus> VLNDictionaryCorpus::getInstance() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& holder = *ns::SharedInstance<SharedCorpus>::get();
    if (!holder.corpus) {
        holder.corpus = make();
        holder.corpus->setPNeedsCleanup(true);
        holder.corpus->cleanupCorpusAfterDelay();
    }
    return holder.corpus;
}

void VLNDictionaryCorpus::resetInstance() { ns::SharedInstance<SharedCorpus>::get()->corpus.reset(); }

std::shared_ptr<VLNDictionaryCorpus> VLNDictionaryCorpus::make(std::shared_ptr<VLNDictionary> dictionary) {
    auto corpus = std::make_shared<VLNDictionaryCorpus>(std::move(dictionary));
    corpus->load();
    return corpus;
}

VLNDictionaryCorpus::VLNDictionaryCorpus(std::shared_ptr<VLNDictionary> dictionary)
    : pDictionary_(dictionary),
      sharedDictionary_(!dictionary),
      pCorpusLimit_(UIDevice_NYXAdditions::isFastDevice() ? cFastLimit : cSlowLimit) {}

std::shared_ptr<VLNDictionary> VLNDictionaryCorpus::dictionary() const {
    return sharedDictionary_ ? VLNDictionary::getInstance() : pDictionary_.lock();
}

ns::String VLNDictionaryCorpus::persistencePath() {
    return ns::Sandbox::libraryPath().stringByAppendingPathComponent(cPersistenceID);
}

std::shared_ptr<VLNDictionaryCorpus> VLNDictionaryCorpus::addTextToStoredCorpus(const ns::String& text) {
    // The save holds the file's lock and takes in what other writers stored
    // since this load, so the load itself needs no lock.
    auto corpus = make();
    corpus->addText(text);
    corpus->limitCorpusAndSave();
    return corpus;
}

ns::String VLNDictionaryCorpus::pCorpus() const {
    std::lock_guard lock(pCorpusLock_);
    return pCorpus_;
}

void VLNDictionaryCorpus::setPCorpus(const ns::String& corpus) {
    std::lock_guard lock(pCorpusLock_);
    pCorpus_.setString(corpus);
}

ns::ErrorPtr VLNDictionaryCorpus::lastSaveError() const {
    std::lock_guard lock(errorMutex_);
    return lastSaveError_;
}

ns::String VLNDictionaryCorpus::description() const {
    // The corpus is the user's text: its size only, never its lines.
    return ns::String("<VLNDictionaryCorpus: " + std::to_string(pCorpus().length()) + " of " +
                      std::to_string(pCorpusLimit()) + " units>");
}

void VLNDictionaryCorpus::load() {
    const ns::String path = persistencePath();
    if (auto data = ns::Data::dataWithContentsOfFile_error(path, nullptr)) {
        setPCorpus(ns::String(data->asStringView()));
        std::lock_guard lock(pCorpusLock_);
        storedCorpus_ = pCorpus_;
        return;
    }
    // An older version kept the corpus among the settings: move it into its
    // own file once, and out of the settings only when the file was written.
    auto defaults = ns::UserDefaults::standardUserDefaults();
    auto stored = defaults->stringForKey(cPersistenceID);
    if (!stored) return;
    setPCorpus(*stored);
    std::lock_guard lock(pCorpusLock_);
    StoredCorpusLock fileLock;
    takeInLinesStoredMeanwhile();
    if (save()) defaults->removeObjectForKey(cPersistenceID);
}

VLNDictionaryCorpus::StoredCorpusLock::StoredCorpusLock() {
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(ns::Sandbox::libraryPath(),
                                                                                           true, nullptr);
    lock_ = std::make_unique<ns::FileLock>(persistencePath().stringByAppendingString(u".lock"), ns::FileLock::Busy::Wait);
}

VLNDictionaryCorpus::StoredCorpusLock::~StoredCorpusLock() = default;

void VLNDictionaryCorpus::takeInLinesStoredMeanwhile() {
    auto data = ns::Data::dataWithContentsOfFile_error(persistencePath(), nullptr);
    if (!data) return;
    const ns::String stored(data->asStringView());
    if (stored == storedCorpus_) return;
    // Lines another process (the command line, another run) stored since
    // this corpus last read or wrote the file are kept, newest first as
    // there; lines this corpus dropped itself stay dropped.
    std::unordered_set<std::u16string> known;
    for (const auto& line : linesOfCorpus(storedCorpus_)) known.insert(line);
    for (const auto& line : linesOfCorpus(pCorpus_)) known.insert(line);
    ns::MutableString taken;
    for (const auto& line : linesOfCorpus(stored)) {
        if (!known.insert(line).second) continue;
        taken.appendString(ns::String(line));
        taken.appendString(u"\n");
    }
    if (taken.length() > 0) {
        pCorpus_.insertString_atIndex(taken, 0);
        pNeedsCleanup_ = true;
    }
}

bool VLNDictionaryCorpus::save() {
    const ns::String corpus = pCorpus();
    const ns::Data data = ns::Data::fromString(corpus.UTF8String());
    ns::ErrorPtr error;
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(ns::Sandbox::libraryPath(),
                                                                                           true, nullptr);
    const bool written = data.writeToFile_options_error(
        persistencePath(), ns::DataWritingAtomic | ns::DataWritingFileProtectionComplete, &error);
    if (!written) ns::Log(u"VLNDictionaryCorpus: save failed: %@", error ? error->localizedDescription() : ns::String());
    if (written) storedCorpus_ = corpus;
    std::lock_guard lock(errorMutex_);
    lastSaveError_ = written ? nullptr : error;
    return written;
}

void VLNDictionaryCorpus::retryLater(const ns::String& selector, const ns::Id& argument, std::function<void()> call) {
    ns::RunLoop::main().performAfterDelay(shared_from_this(), selector, argument, cRetryDelay, std::move(call));
}

void VLNDictionaryCorpus::addText(const ns::String& text) {
    auto self = std::static_pointer_cast<VLNDictionaryCorpus>(shared_from_this());
    auto postpone = [&] {
        ns::Log(u"!!! POSTPONED VLNDictionaryCorpus.addText !!!");
        retryLater(cAddSelector, ns::Id(text), [self, text] { self->addText(text); });
    };
    if (pProtectCorpus()) return postpone();
    bool added = false;
    {
        Protection protection(*this);
        std::unique_lock lock(pCorpusLock_, std::try_to_lock);
        // A lookup took the lock after the test above: never wait for it here.
        if (!lock.owns_lock()) return postpone();
        added = text.length() > 2 && addNewLinesOf(text);
    }
    if (added) {
        pNeedsCleanup_ = true;
        // Saved once, 2.0 s after the last add of a burst.
        ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(self, cSaveSelector, ns::Id());
        retryLater(cSaveSelector, ns::Id(), [self] { self->limitCorpusAndSave(); });
    }
}

bool VLNDictionaryCorpus::addNewLinesOf(const ns::String& text) {
    // One walk over the text's lines. A line is new when it occurs nowhere in
    // the corpus, the lines this walk added before it included (they stand in
    // front of it by then); the index answers that in the line's own length,
    // where a search of the corpus took the corpus's.
    const std::u16string& units = text.utf16();
    const std::u16string& corpus = pCorpus_.utf16();
    const std::size_t addLimit = pCorpusLimit();
    const std::size_t examineLimit = cAddExamineFactor * addLimit;
    VLNCorpusSubstringIndex index(corpus.size() + std::min(units.size(), addLimit));
    index.append(corpus);
    std::vector<ns::Range> lines;  // oldest first
    std::size_t addedUnits = 0;
    const ns::Integer length = text.length();
    ns::Integer at = 0;
    while (at < length) {
        ns::Integer start = 0, end = 0, contentsEnd = 0;
        text.getLineStart_end_contentsEnd_forRange(&start, &end, &contentsEnd, {at, 0});
        const std::u16string_view line(units.data() + start, static_cast<std::size_t>(contentsEnd - start));
        if (!line.empty() && !index.contains(line)) {
            lines.push_back({start, contentsEnd - start});
            addedUnits += line.size() + 1;
            // The line that reaches the limit ends the walk: no later line asks
            // the index about it, and indexing a line of megabytes took some
            // 70 bytes a unit.
            if (addedUnits < addLimit) {
                // The line feed keeps the line from running on into the text before it.
                index.append(u"\n");
                index.append(line);
            }
        }
        at = end;
        // Bounded by counts, not by a clock. Lines added past the limit would
        // only push this walk's first lines out at the next save; and a text
        // of lines known already is read no further than a number of limits.
        if (addedUnits >= addLimit || static_cast<std::size_t>(at) >= examineLimit) break;
    }
    if (lines.empty()) return false;
    // A line longer than the limit is the walk's last, so it stands first,
    // and the save keeps no more of it than the limit's worth: only that
    // much is added. The whole of a line of megabytes stayed in the corpus
    // until the save, and the next add (a page's text is added when it loads
    // and again when it is stored) indexed all of it.
    std::u16string front;
    std::size_t frontUnits = corpus.size();
    for (const auto& line : lines) frontUnits += std::min(static_cast<std::size_t>(line.length), addLimit) + 1;
    front.reserve(frontUnits);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        front.append(units, static_cast<std::size_t>(line->location), std::min(static_cast<std::size_t>(line->length), addLimit));
        front.push_back(u'\n');
    }
    front.append(corpus);
    pCorpus_.setString(ns::String(std::move(front)));
    return true;
}

bool VLNDictionaryCorpus::limitCorpusAndSave() {
    auto self = std::static_pointer_cast<VLNDictionaryCorpus>(shared_from_this());
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(self, cSaveSelector, ns::Id());
    auto postpone = [&] {
        retryLater(cSaveSelector, ns::Id(), [self] { self->limitCorpusAndSave(); });
        return false;
    };
    if (pProtectCorpus()) return postpone();
    Protection protection(*this);
    std::unique_lock lock(pCorpusLock_, std::try_to_lock);
    if (!lock.owns_lock()) return postpone();
    // Other processes of the home write the same file: read, merge and write
    // under its lock, so that neither side's lines are lost.
    StoredCorpusLock fileLock;
    takeInLinesStoredMeanwhile();
    bool cut = false;
    const ns::Integer limit = static_cast<ns::Integer>(pCorpusLimit());
    if (pCorpus_.length() > limit) {
        pCorpus_.deleteCharactersInRange({limit, pCorpus_.length() - limit});
        const ns::Range blank = pCorpus_.rangeOfString_options(u" ", ns::BackwardsSearch | ns::LiteralSearch);
        if (!blank.isNotFound()) pCorpus_.deleteCharactersInRange({blank.location, pCorpus_.length() - blank.location});
        cut = true;
    }
    save();
    return cut;
}

void VLNDictionaryCorpus::handleMemoryWarning() {
    const ns::UInteger minimum = UIDevice_NYXAdditions::isFastDevice() ? cFastMinimum : cSlowMinimum;
    while (pCorpusLimit() > minimum) {
        setPCorpusLimit(std::max(pCorpusLimit() / 2, minimum));
        if (limitCorpusAndSave()) {
            ns::Log(u"Memory warning: Limited VLNDictionaryCorpus to %@ KB.", ns::Id(static_cast<ns::Integer>(pCorpusLimit() / 1024)));
            return;
        }
    }
    ns::Log(u"Memory warning: VLNDictionaryCorpus is driving the minimum of %@ KB.",
            ns::Id(static_cast<ns::Integer>(pCorpusLimit() / 1024)));
}

// ---- clean-up ----------------------------------------------------------------

void VLNDictionaryCorpus::cleanupCorpusAfterDelay() {
    auto self = std::static_pointer_cast<VLNDictionaryCorpus>(shared_from_this());
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(self, cCleanupSelector, ns::Id());
    loop.performAfterDelay(self, cCleanupSelector, ns::Id(), cCleanupDelay, [self] { self->cleanupCorpus(); });
}

void VLNDictionaryCorpus::cleanupCorpus() {
    if (pCleanupInProgress() || !pNeedsCleanup()) return cleanupCorpusAfterDelay();
    pCleanupInProgress_ = true;
    auto self = std::static_pointer_cast<VLNDictionaryCorpus>(shared_from_this());
    ns::DispatchQueue::global(ns::QualityOfService::Background).async([self] {
        self->runCleanupPass(cCleanupThreshold);
        ns::dispatchMain([self] {
            self->limitCorpusAndSave();
            self->cleanupCorpusAfterDelay();
        });
    });
}

namespace {

// One line of the corpus: where it starts, its length without the
// terminator, and its length with it.
struct Line {
    ns::Integer start, length, extent;
};

std::vector<Line> linesOf(const ns::String& text) {
    std::vector<Line> lines;
    ns::Integer start = 0;
    const auto& units = text.utf16();
    const ns::Integer n = text.length();
    while (start < n) {
        ns::Integer end = start;
        while (end < n && units[static_cast<std::size_t>(end)] != u'\n') ++end;
        lines.push_back({start, end - start, end < n ? end - start + 1 : end - start});
        start = end + 1;
    }
    return lines;
}

}  // namespace

bool VLNDictionaryCorpus::runCleanupPass(double threshold) {
    pCleanupInProgress_ = true;
    bool complete = true;
    {
        std::lock_guard lock(pCorpusLock_);
        auto watch = NYXPerformance::stopWatchStarted(std::nullopt);
        NYXFuzzy fuzzy;
        std::vector<Line> lines = linesOf(pCorpus_);
        const ns::Integer resume = static_cast<ns::Integer>(pCleanupContinue());
        const ns::Integer end = resume > 0 && resume < pCorpus_.length() ? resume : pCorpus_.length();
        auto giveWay = [&] {
            if (pProtectCorpus_.load() == 0) return false;
            complete = false;
            return true;
        };
        for (std::size_t i = lines.size(); i-- > 0 && complete;) {
            const Line l = lines[i];
            if (l.start >= end) continue;
            if (giveWay()) break;
            if (NSString_NYXAdditions::wordCountInRange(pCorpus_, {l.start, l.length}) < 2) continue;
            pCleanupContinue_ = static_cast<ns::UInteger>(l.start);
            const ns::String lineText = pCorpus_.substringWithRange({l.start, l.length});
            fuzzy.fastFuzzyComparePrepare_languageFolding(lineText, std::nullopt);
            if (pCorpus_.length() - (l.start + l.extent) < 2) continue;
            for (std::size_t j = lines.size(); j-- > i + 1;) {
                if (giveWay()) break;
                const Line m = lines[j];
                const ns::String other = pCorpus_.substringWithRange({m.start, m.length});
                const double shorter = static_cast<double>(std::min(m.length, l.length));
                const double longer = static_cast<double>(std::max(m.length, l.length));
                const bool remove = m.length <= 2 || (m.length == l.length && other == lineText) ||
                                    (shorter / longer * 100 >= threshold - 10 && fuzzy.fastFuzzyCompare(other) > threshold);
                if (!remove) continue;
                pCorpus_.deleteCharactersInRange({m.start, m.extent});
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
                for (std::size_t k = j; k < lines.size(); ++k) lines[k].start -= m.extent;
            }
        }
        watch->stop(std::nullopt);
        if (complete) {
            pNeedsCleanup_ = false;
            pCleanupContinue_ = 0;
        }
        pCleanupInProgress_ = false;
    }
    return complete;
}
