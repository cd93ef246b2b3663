// Prints how long the object store takes to insert, save and fetch 10 000
// objects, and to read them back from a reopened store; first the bulk insert
// and delete of `count` and of ten times as many objects in CPU time (the
// fastest of three rounds each, every round in a fresh process), with the
// ratio (linear at or below 10).
// Usage: ObjectStoreBenchmark [count]
#include "Platform/Data/CoreDataErrors.hpp"
#include "Platform/Data/EntityDescription.hpp"
#include "Platform/Data/ManagedObjectContext.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "bench/BenchmarkSupport.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kModel = R"({"entities":[
  {"name":"Item","attributes":[{"name":"pIndex","type":"int64"},{"name":"pName","type":"string"},
   {"name":"pDate","type":"date"},{"name":"pSize","type":"uint64"}],
   "relationships":[{"name":"pGroup","destination":"Group","inverse":"pItems"}]},
  {"name":"Group","attributes":[{"name":"pName","type":"string"}],
   "relationships":[{"name":"pItems","destination":"Item","inverse":"pGroup","toMany":true}]}]})";

// Prints the time since the last report.
class Stopwatch {
public:
    void report(const char* what, long count) {
        std::printf("%-44s %9.1f ms  (%ld objects)\n", what, bench::secondsSince(start_) * 1000.0, count);
        start_ = std::chrono::steady_clock::now();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

cd::ContextPtr openContext(const std::string& path, const cd::ManagedObjectModelPtr& model) {
    auto coordinator = cd::PersistentStoreCoordinator::initWithManagedObjectModel(model);
    ns::ErrorPtr error;
    coordinator->addPersistentStoreWithType_configuration_URL_options_error(cd::NSSQLiteStoreType, std::nullopt, path, {},
                                                                            &error);
    if (error) {
        std::fprintf(stderr, "cannot open the store: %s\n", error->description().UTF8String().c_str());
        std::exit(1);
    }
    auto context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    return context;
}

long fetchCount(const cd::ContextPtr& context, const cd::FetchRequest& request) {
    auto result = context->executeFetchRequest_error(request, nullptr);
    return result ? static_cast<long>(result->size()) : -1;
}

// The CPU time of the calling thread: on a shared machine the wall time of a
// round also counts the time other programs held the core.
double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU seconds to insert `count` items (every tenth in one group) and to
// delete them all again, each without saving, as one turn of the run loop.
std::pair<double, double> bulkSeconds(const cd::ManagedObjectModelPtr& model, const std::string& path, long count) {
    auto context = openContext(path, model);
    double start = threadCPUSeconds();
    auto group = cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext("Group", context);
    std::vector<cd::ManagedObjectPtr> items;
    items.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        auto item = cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext("Item", context);
        item->setValue_forKey(i, "pIndex");
        if (i % 10 == 0) item->setValue_forKey(group, "pGroup");
        items.push_back(item);
    }
    const double insert = threadCPUSeconds() - start;
    start = threadCPUSeconds();
    for (const auto& item : items) context->deleteObject(item);
    context->processPendingChanges();
    const double remove = threadCPUSeconds() - start;
    return {insert, remove};
}

// One round in a child process, so that each size starts from a fresh heap:
// in one process the smaller size would reuse the pages the larger one has
// to fault in (or the other way round), and the ratio would measure that.
std::pair<double, double> bulkSecondsInChild(const cd::ManagedObjectModelPtr& model, const std::string& path, long count) {
    int channel[2];
    if (pipe(channel) != 0) return bulkSeconds(model, path, count);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const auto seconds = bulkSeconds(model, path, count);
        const double both[2] = {seconds.first, seconds.second};
        const bool written = write(channel[1], both, sizeof both) == static_cast<ssize_t>(sizeof both);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    double both[2] = {0, 0};
    const bool read = child > 0 && ::read(channel[0], both, sizeof both) == static_cast<ssize_t>(sizeof both);
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return read ? std::pair{both[0], both[1]} : bulkSeconds(model, path, count);
}

// The fastest of three rounds of each size: the machine may be shared, and a
// round disturbed by other work says nothing about the store.
std::pair<double, double> fastestBulkSeconds(const cd::ManagedObjectModelPtr& model, const std::string& path, long count) {
    std::pair<double, double> best{1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        const auto seconds = bulkSecondsInChild(model, path, count);
        best = {std::min(best.first, seconds.first), std::min(best.second, seconds.second)};
    }
    return best;
}

void reportBulk(const cd::ManagedObjectModelPtr& model, const std::string& folder, long count) {
    const auto small = fastestBulkSeconds(model, folder + "/Bulk1.sqlite", count);
    const auto large = fastestBulkSeconds(model, folder + "/Bulk2.sqlite", 10 * count);
    std::printf("bulk insert %ld / %ld: %9.1f / %9.1f CPU ms  ratio %.1f (linear at or below 10)\n", 10 * count, count,
                large.first * 1000, small.first * 1000, large.first / small.first);
    std::printf("bulk delete %ld / %ld: %9.1f / %9.1f CPU ms  ratio %.1f (linear at or below 10)\n", 10 * count, count,
                large.second * 1000, small.second * 1000, large.second / small.second);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 10000;
    char folder[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/Bench.sqlite";
    auto model = cd::ManagedObjectModel::modelWithJSON(kModel);
    reportBulk(model, folder, count);

    auto context = openContext(path, model);
    Stopwatch watch;
    auto group = cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext("Group", context);
    group->setValue_forKey("all", "pName");
    for (long i = 0; i < count; ++i) {
        auto item = cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext("Item", context);
        item->setValue_forKey(i, "pIndex");
        item->setValue_forKey(ns::stringWithFormat("Item %ld", i), "pName");
        item->setValue_forKey(ns::Date::dateWithTimeIntervalSinceReferenceDate(static_cast<double>(i)), "pDate");
        item->setValue_forKey(static_cast<ns::UInteger>(i) * 1024u, "pSize");
        if (i % 10 == 0) item->setValue_forKey(group, "pGroup");
    }
    watch.report("insert", count);
    ns::ErrorPtr error;
    if (!context->save(&error)) {
        std::fprintf(stderr, "save failed: %s\n", error->description().UTF8String().c_str());
        return 1;
    }
    watch.report("save (one transaction)", count);

    cd::FetchRequest all("Item");
    watch.report("fetch all (same context)", fetchCount(context, all));
    context.reset();

    context = openContext(path, model);
    watch.report("reopen", 0);
    watch.report("fetch all (faults)", fetchCount(context, all));
    cd::FetchRequest filtered("Item");
    filtered.predicate = ns::Predicate::predicateWithFormat("pIndex >= %ld AND pName BEGINSWITH 'Item 9'", count / 2);
    filtered.sortDescriptors = {ns::SortDescriptor("pIndex", false)};
    watch.report("fetch with predicate and sort", fetchCount(context, filtered));
    auto items = context->executeFetchRequest_error(all, nullptr);
    long fired = 0;
    for (const auto& item : *items) fired += item->integerForKey("pIndex").has_value();
    watch.report("fire every fault", fired);
    cd::FetchRequest grouped("Item");
    grouped.predicate = ns::Predicate::predicateWithFormat("pGroup.pName == 'all'");
    watch.report("fetch through a relationship", fetchCount(context, grouped));
    for (const auto& item : *items) item->setValue_forKey(item->integerForKey("pIndex").value_or(0) + 1, "pIndex");
    watch.report("update every object", count);
    if (!context->save(&error)) return 1;
    watch.report("save updates", count);

    context.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
