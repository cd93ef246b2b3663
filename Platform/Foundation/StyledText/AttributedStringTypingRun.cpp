// The typing run of an attributed string: the characters typed last, kept
// beside the text until someone needs the whole text as one string.
//
// The text reads as string_[0, at) + units + string_[at, end). Edits are
// never concurrent with readers, but const readers may be concurrent with
// each other, and one of them may apply the run: the flag says whether a
// run is pending, and applying happens under the mutex, checked again
// there, so a reader that sees no run sees the text complete.
#include "Platform/Foundation/StyledText/AttributedString.hpp"

#include "Platform/Foundation/Values/Exception.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace ns {

namespace {

// A run longer than this goes into the text: editing inside the run moves
// the run's tail, which must stay small beside a keystroke.
constexpr size_t cLongestTypingRun = 1024;

}  // namespace

struct AttributedString::TypingRun {
    std::atomic<bool> pending{false};
    std::mutex mutex;
    Integer at = 0;
    MutableString units;
};

void AttributedString::TypingRunDeleter::operator()(TypingRun* run) const { delete run; }

AttributedString::AttributedString(const AttributedString& other)
    : Object(other), Coding(other), string_(other.string()), runs_(other.runs_) {}

AttributedString::AttributedString(AttributedString&& other) : Object(other), Coding(other) {
    other.applyTypingRun();
    string_ = std::move(other.string_);
    runs_ = std::move(other.runs_);
}

AttributedString& AttributedString::operator=(const AttributedString& other) {
    if (this == &other) return *this;
    // Copied first: `other` may be a part of this text's owner.
    String string = other.string();
    AttributeRuns runs = other.runs_;
    if (typing_) {
        typing_->pending.store(false, std::memory_order_relaxed);
        typing_->units = MutableString();
    }
    string_ = MutableString(std::move(string));
    runs_ = std::move(runs);
    return *this;
}

AttributedString& AttributedString::operator=(AttributedString&& other) {
    if (this == &other) return *this;
    other.applyTypingRun();
    if (typing_) {
        typing_->pending.store(false, std::memory_order_relaxed);
        typing_->units = MutableString();
    }
    string_ = std::move(other.string_);
    runs_ = std::move(other.runs_);
    return *this;
}

AttributedString::~AttributedString() = default;

void AttributedString::keepTypingRun() {
    if (!typing_) typing_.reset(new TypingRun);
}

void AttributedString::applyTypingRun() const {
    if (!typing_ || !typing_->pending.load(std::memory_order_acquire)) return;
    std::lock_guard lock(typing_->mutex);
    if (!typing_->pending.load(std::memory_order_relaxed)) return;
    string_.replaceCharactersInRange_withString(MakeRange(typing_->at, 0), typing_->units);
    typing_->units.mutableUTF16().clear();
    typing_->pending.store(false, std::memory_order_release);
}

bool AttributedString::replaceInTypingRun(Range range, std::u16string_view units) {
    if (!typing_) return false;
    TypingRun& run = *typing_;
    auto& pendingUnits = run.units.mutableUTF16();
    const auto runLength = static_cast<Integer>(pendingUnits.size());
    if (run.pending.load(std::memory_order_relaxed) && range.location >= run.at && range.max() <= run.at + runLength &&
        pendingUnits.size() - static_cast<size_t>(range.length) + units.size() <= cLongestTypingRun) {
        pendingUnits.replace(static_cast<size_t>(range.location - run.at), static_cast<size_t>(range.length), units);
        return true;
    }
    applyTypingRun();
    // Only an insertion starts a run: what it replaces would have to come
    // out of the text anyway.
    if (range.length > 0 || units.empty() || units.size() > cLongestTypingRun) return false;
    run.at = range.location;
    pendingUnits.assign(units);
    run.pending.store(true, std::memory_order_release);
    return true;
}

unichar AttributedString::characterAtIndex(Integer index) const {
    checkIndex(index, "characterAtIndex:");
    std::u16string scratch;
    return charactersInRange(MakeRange(index, 1), scratch)[0];
}

std::u16string_view AttributedString::charactersInRange(Range range, std::u16string& scratch) const {
    checkRangeInText(range, "charactersInRange:");
    const auto whole = [&] { return string_.view().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)); };
    if (!typing_ || !typing_->pending.load(std::memory_order_acquire)) return whole();
    std::lock_guard lock(typing_->mutex);
    if (!typing_->pending.load(std::memory_order_relaxed)) return whole();
    // Pieces before, inside and after the run; positions are in the text
    // that includes the run.
    const std::u16string_view text = string_.view();
    const std::u16string_view typed = typing_->units.view();
    const Integer at = typing_->at;
    const auto runLength = static_cast<Integer>(typed.size());
    scratch.clear();
    scratch.reserve(static_cast<size_t>(range.length));
    const Integer beforeEnd = std::min(range.max(), at);
    if (range.location < beforeEnd) {
        scratch.append(text.substr(static_cast<size_t>(range.location), static_cast<size_t>(beforeEnd - range.location)));
    }
    const Integer typedStart = std::max(range.location, at);
    const Integer typedEnd = std::min(range.max(), at + runLength);
    if (typedStart < typedEnd) {
        scratch.append(typed.substr(static_cast<size_t>(typedStart - at), static_cast<size_t>(typedEnd - typedStart)));
    }
    const Integer afterStart = std::max(range.location, at + runLength);
    if (afterStart < range.max()) {
        scratch.append(text.substr(static_cast<size_t>(afterStart - runLength), static_cast<size_t>(range.max() - afterStart)));
    }
    return scratch;
}

}  // namespace ns
