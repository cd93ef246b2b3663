/*
 * Lets threads of this process wait for each other before they touch the same files, using one
 * shared list of held claims. The public forms turn URLs into claims and pass them to
 * runCoordinated, which waits for conflicting claims, records its own, runs the accessor and takes
 * them out again. It is bookkeeping between callers only: the file system is not locked, and code
 * that does not coordinate is not held back. The registry's mutex guards the list and is never
 * held while an accessor runs.
 */
#include "Platform/Services/FileCoordinator.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ServiceFaults.hpp"

#include <condition_variable>
#include <filesystem>
#include <list>
#include <mutex>
#include <thread>

namespace svc {

namespace {

// The owner is the thread that runs the accessor, which is how a nested coordination recognises
// claims of its own thread.
struct HeldClaim {
    FileCoordinator::Claim claim;
    std::thread::id owner;
};

// The claims of the whole process. Releases are counted so that a waiting
// main thread (which turns the run loop instead of sleeping on the condition)
// notices them.
struct Registry {
    std::mutex mutex;
    std::condition_variable released;
    std::list<HeldClaim> held;
    ns::Integer waiting = 0;
    // Atomic because the waiting main thread reads it without holding the mutex.
    std::atomic<std::uint64_t> releaseCount{0};
};

Registry& registry() {
    static Registry instance;
    return instance;
}

bool isSameOrInside(const std::string& inner, const std::string& outer) {
    if (inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    // The character after the shared prefix must end a path component: "/a/b/c" is inside "/a/b",
    // but "/a/bc" is not. The root needs its own case because it already ends in the slash.
    return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

// Call with the mutex held. The wanted claims are compared with held ones, not with each other, so
// one coordination may read and write the same item.
bool conflicts(const Registry& r, const std::vector<FileCoordinator::Claim>& wanted) {
    const auto self = std::this_thread::get_id();
    for (const HeldClaim& held : r.held) {
        // A thread never waits for itself: nested coordination inside an accessor goes ahead.
        if (held.owner == self) continue;
        for (const auto& claim : wanted) {
            if (!claim.writing && !held.claim.writing) continue;
            // Checked both ways: a write to "/docs" must wait for a reader of "/docs/a", and the
            // reverse.
            if (isSameOrInside(claim.path, held.claim.path) || isSameOrInside(held.claim.path, claim.path)) return true;
        }
    }
    return false;
}

ns::ErrorPtr cancelledError() {
    return ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, NSUserCancelledError,
                                                   "The file coordination was cancelled.");
}

// Normalises the text of the path alone, so the item need not exist: "/docs/x/../a/" becomes
// "/docs/a". A null URL claims the root and so covers every absolute path.
FileCoordinator::Claim claimFor(const ns::URLPtr& url, bool writing) {
    std::string path = url ? std::filesystem::path(url->path().UTF8String()).lexically_normal().string() : std::string("/");
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return {path, writing};
}

}  // namespace

// The flag is shared, not a plain member, because work queued for intents may still need it after
// the coordinator is gone.
FileCoordinator::FileCoordinator() : cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

ns::ErrorPtr FileCoordinator::runCoordinated(const std::vector<Claim>& claims,
                                             const std::shared_ptr<std::atomic<bool>>& cancelled,
                                             const ns::Block<void()>& work) {
    if (ns::ErrorPtr fault = ServiceFaults::take(ServiceFault::FileCoordination)) return fault;
    Registry& r = registry();
    std::list<HeldClaim>::iterator first;
    {
        std::unique_lock lock(r.mutex);
        // Raised and lowered under the mutex, so a coordination that gets its claims at once never
        // shows up in the count.
        ++r.waiting;
        while (!cancelled->load() && conflicts(r, claims)) {
            if (ns::Thread::isMainThread()) {
                // Keep the run loop serving workers that hop to main while they hold a claim.
                const std::uint64_t seen = r.releaseCount.load();
                lock.unlock();
                ns::RunLoop::main().serviceUntil([&r, &cancelled, seen] {
                    return r.releaseCount.load() != seen || cancelled->load();
                });
                lock.lock();
            } else {
                // Gives up the mutex while it sleeps. Each wake-up goes back to the loop
                // condition, since the release may have been of some other item.
                r.released.wait(lock);
            }
        }
        --r.waiting;
        // Checked after the loop, so a cancelled coordination fails even when its claims are free,
        // and before any claim is recorded.
        if (cancelled->load()) return cancelledError();
        const auto self = std::this_thread::get_id();
        // All claims are added in one go at the end of the list under the mutex, so they stay next
        // to each other. The first position and the count are then enough to remove them, and list
        // iterators survive changes made by other threads.
        first = r.held.end();
        for (const Claim& claim : claims) {
            auto added = r.held.insert(r.held.end(), HeldClaim{claim, self});
            if (first == r.held.end()) first = added;
        }
    }
    // The claims go back even when the accessor raises.
    struct Release {
        Registry& r;
        std::list<HeldClaim>::iterator first;
        size_t count;
        ~Release() {
            {
                std::lock_guard lock(r.mutex);
                for (size_t i = 0; i < count; ++i) first = r.held.erase(first);
                r.releaseCount.fetch_add(1);
            }
            r.released.notify_all();
            // The condition wakes sleeping workers only; a main thread waiting in its run loop
            // needs this call to look at the count again.
            ns::RunLoop::main().wakeUp();
        }
    } release{r, first, claims.size()};
    // Runs without the mutex, which a nested coordination has to lock again and other threads need
    // for unrelated files.
    work();
    return nullptr;
}

void FileCoordinator::coordinateReadingItemAtURL_options_error_byAccessor(const ns::URLPtr& url, ns::UInteger,
                                                                          ns::ErrorPtr* error,
                                                                          ns::Block<void(ns::URLPtr)> accessor) {
    coordinateOne(url, false, error, accessor);
}

void FileCoordinator::coordinateWritingItemAtURL_options_error_byAccessor(const ns::URLPtr& url, ns::UInteger,
                                                                          ns::ErrorPtr* error,
                                                                          ns::Block<void(ns::URLPtr)> accessor) {
    coordinateOne(url, true, error, accessor);
}

void FileCoordinator::coordinateOne(const ns::URLPtr& url, bool writing, ns::ErrorPtr* error,
                                    const ns::Block<void(ns::URLPtr)>& accessor) {
    ns::ErrorPtr failure = runCoordinated({claimFor(url, writing)}, cancelled_, [&] {
        if (accessor) accessor(url);
    });
    // Written on success too, as null, so an accessor should report its own errors through a
    // different variable.
    if (error) *error = failure;
}

void FileCoordinator::coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
    const ns::URLPtr& readingURL, ns::UInteger, const ns::URLPtr& writingURL, ns::UInteger, ns::ErrorPtr* error,
    ns::Block<void(ns::URLPtr, ns::URLPtr)> accessor) {
    coordinatePair(claimFor(readingURL, false), readingURL, writingURL, error, accessor);
}

void FileCoordinator::coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
    const ns::URLPtr& url1, ns::UInteger, const ns::URLPtr& url2, ns::UInteger, ns::ErrorPtr* error,
    ns::Block<void(ns::URLPtr, ns::URLPtr)> accessor) {
    coordinatePair(claimFor(url1, true), url1, url2, error, accessor);
}

void FileCoordinator::coordinatePair(const Claim& first, const ns::URLPtr& url1, const ns::URLPtr& url2,
                                     ns::ErrorPtr* error, const ns::Block<void(ns::URLPtr, ns::URLPtr)>& accessor) {
    // Both claims are asked for together, so this call never holds one of them while it waits for
    // the other.
    ns::ErrorPtr failure = runCoordinated({first, claimFor(url2, true)}, cancelled_, [&] {
        if (accessor) accessor(url1, url2);
    });
    if (error) *error = failure;
}

void FileCoordinator::coordinateAccessWithIntents_queue_byAccessor(std::vector<FileAccessIntent> intents,
                                                                   ns::DispatchQueue& queue,
                                                                   ns::Block<void(ns::ErrorPtr)> accessor) {
    std::vector<Claim> claims;
    for (const FileAccessIntent& intent : intents) claims.push_back(claimFor(intent.URL(), intent.isWriting()));
    // Captures the claims and the flag but not the coordinator, which may be destroyed before the
    // queue gets to this work.
    queue.async([claims = std::move(claims), cancelled = cancelled_, accessor = std::move(accessor)] {
        ns::ErrorPtr failure = runCoordinated(claims, cancelled, [&] {
            if (accessor) accessor(nullptr);
        });
        // An error means the accessor has not run yet, so it is called once either way.
        if (failure && accessor) accessor(failure);
    });
}

void FileCoordinator::cancel() {
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        // Set under the mutex so that a worker cannot check the flag, miss the change and then
        // sleep through the notification. The flag is not cleared again, so a cancelled
        // coordinator stays cancelled.
        cancelled_->store(true);
    }
    r.released.notify_all();
    ns::RunLoop::main().wakeUp();
}

ns::Integer FileCoordinator::waitingCoordinationCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.waiting;
}

}  // namespace svc
