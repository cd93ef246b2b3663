// The WebDAV client and storage against a loopback Apache, each run in a
// child process whose peak memory is read with wait4:
//   listing a folder of 10 000 files through the client and through the
//   storage request (DXFolder and DXFile items), beside curl's PROPFIND and
//   rclone lsf (goal: at most 1.5 times rclone's time);
//   1, 10 and 100 MB down and up through the client's streaming transfers
//   (in WebDAVTransferChild, which links only the network layer, as curl
//   loads only its own; the median of 5 runs, curl's too, the two taking
//   turns) beside curl and rclone copyto (goal: at least 0.8 of curl's MB/s;
//   our peak RSS at 10 MB and 100 MB within 8 MiB), and through the
//   storage's item path, which hands the bytes whole (goal: at most one copy
//   of the file above the 10 MB run).
// rclone runs when installed, with the remote taken from the environment
// (RCLONE_CONFIG_BENCH_* variables are set here); otherwise "absent".
//
// With --storage-megabytes N only the storage request's transfers of an N MB
// file run: as data, and to and from a file (goal: within 64 MB of peak at
// any size).
//
//   bench/WebDAVBenchmark            # needs apache2, apache2-utils and curl
//   bench/WebDAVBenchmark --storage-megabytes 400
#include "Dockra/Providers/WebDAV/DXWebDAVStorage.hpp"
#include "Dockra/Providers/WebDAV/DXWebDAVStorageRequest.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Security/KeychainStore.hpp"
#include "Platform/Testing/Net/ApacheDavServer.hpp"
#include "bench/ChildProcess.hpp"

#include <cstdio>
#include <fstream>
#include <limits>

namespace {

const char* const cUser = "ann";
const char* const cPassword = "bench-password";
// Runs of each transfer compared with curl; the median run is printed.
constexpr int cRuns = 5;

std::shared_ptr<DXWebDAVStorage> openStorage(const std::string& server) {
    auto storage = std::make_shared<DXWebDAVStorage>(ns::Dictionary(), sec::Keychain(std::make_shared<sec::MemoryKeychainStore>()));
    storage->storeUser_pass_host(cUser, sec::SecretData(cPassword), server);
    storage->createWebDAVClient();
    return storage;
}

// The child: one measured operation through the storage; exit 0 when it
// succeeded. The client's own downloads and uploads run in
// WebDAVTransferChild, which links only the network layer.
int child(const std::string& mode, const std::string& server, const std::string& path, const std::string& file) {
    ns::RunLoop::initMain();
    auto storage = openStorage(server);
    bool done = false;
    bool ok = false;
    auto finish = [&](ns::WebDAVResult, ns::ErrorPtr error) {
        ok = !error;
        done = true;
    };
    auto finishItem = [&](const DXStorageRequestPtr&, const ns::Id& output, const ns::ErrorPtr& error) {
        ok = !error && !output.isNil();
        if (ok && output.data() && file != "-") ok = std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(output.data()->bytes()),
                                                                                 output.data()->length()).good();
        done = true;
    };
    auto request = storage->createStorageRequest();
    auto folder = std::make_shared<DXFolder>();
    folder->setPPath(ns::String(path));
    folder->setPHumanRedablePath(ns::String("/"));
    auto item = std::make_shared<DXFile>();
    item->setPPath(ns::String(path));
    if (mode == "list-client") storage->pWebDAVClient()->propfind(path, ns::WebDAVDepth::One, finish);
    else if (mode == "list-items") request->listFolder_withCompletion(folder, finishItem);
    else if (mode == "item-get") request->downloadContentsForFile_withCompletion(item, finishItem);
    else if (mode == "item-get-file") request->downloadContentsForFile_toPath_withCompletion(item, ns::String(file), finishItem);
    else if (mode == "item-put") {
        auto bytes = ns::Data::dataWithContentsOfFile_error(ns::String(file), nullptr);
        if (!bytes) return 1;
        request->uploadContents_forFile_withCompletion(*bytes, item, finishItem);
    } else if (mode == "item-put-file") request->uploadContentsOfFile_forFile_withCompletion(ns::String(file), item, finishItem);
    else return 2;
    ns::RunLoop::main().runUntil([&] { return done; }, std::numeric_limits<double>::infinity());
    return ok ? 0 : 1;
}

void makeFile(const std::string& path, std::size_t megabytes) {
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 20, 'v');
    for (std::size_t i = 0; i < megabytes; ++i) out << block;
}

std::string seconds(const bench::ChildRun& run, bool present = true) {
    if (!present) return "absent";
    if (!run.succeeded) return "failed";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", run.seconds);
    return text;
}

std::string rate(std::size_t megabytes, const bench::ChildRun& run, bool present = true) {
    if (!present) return "absent";
    if (!run.succeeded) return "failed";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB/s", static_cast<double>(megabytes) / run.seconds);
    return text;
}

}  // namespace

// The storage request's transfers of one large file, each in a child of its
// own: the contents as data (held whole by their interface) beside the
// file-based download and upload, which stream.
void printStorageTransfers(const ns::testing::ApacheDavServer& apache, const std::string& folder, std::size_t megabytes) {
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string server = apache.url("/dav/"), name = std::to_string(megabytes) + "mb.bin", source = folder + "/" + name;
    makeFile(source, megabytes);
    std::filesystem::copy_file(source, apache.davFolder() + "/" + name);
    struct Way {
        const char* label;
        const char* mode;
        std::string file;
    };
    const Way ways[] = {
        {"download as data", "item-get", "-"},
        {"download to a file", "item-get-file", folder + "/down-" + name},
        {"upload from data", "item-put", source},
        {"upload from a file", "item-put-file", source},
    };
    std::printf("storage request, %zu MB file: peak RSS of the child\n", megabytes);
    for (const Way& way : ways) {
        auto run = bench::runChildQuietly({self, "--child", way.mode, server, "/dav/" + name, way.file});
        std::printf("  %-20s %10s %10.1f MB\n", way.label, rate(megabytes, run).c_str(), run.peakMegabytes);
    }
}

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], argv[4], argv[5]);
    // "--storage-megabytes N": only the storage request's transfers of an N MB file.
    const std::size_t storageMegabytes = argc == 3 && std::string(argv[1]) == "--storage-megabytes" ? std::stoul(argv[2]) : 0;
    if (!ns::testing::ApacheDavServer::isAvailable()) {
        std::fprintf(stderr, "apache2 is not installed\n");
        return 1;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-webdav-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    ns::testing::ApacheDavServer::Options options;
    options.user = cUser;
    options.password = cPassword;
    {
        ns::testing::ApacheDavServer apache(folder + "/apache", options);
        if (!apache.isRunning()) {
            std::fprintf(stderr, "%s\n", apache.errorLog().c_str());
            return 1;
        }
        if (storageMegabytes) printStorageTransfers(apache, folder, storageMegabytes);
        else {
            const std::string self = std::filesystem::canonical("/proc/self/exe").string();
            const std::string server = apache.url("/dav/");
            const std::string curl = bench::findTool("curl"), rclone = bench::findTool("rclone");
            const std::string credentials = std::string(cUser) + ":" + cPassword;
            // rclone's remote "bench:" from the environment, its password obscured by rclone itself.
            std::string obscured;
            if (!rclone.empty()) {
                if (std::FILE* pipe = popen((rclone + " obscure " + cPassword).c_str(), "r")) {
                    char line[256] = {};
                    if (std::fgets(line, sizeof line, pipe)) obscured = line;
                    pclose(pipe);
                    while (!obscured.empty() && obscured.back() == '\n') obscured.pop_back();
                }
                setenv("RCLONE_CONFIG_BENCH_TYPE", "webdav", 1);
                setenv("RCLONE_CONFIG_BENCH_URL", server.c_str(), 1);
                setenv("RCLONE_CONFIG_BENCH_USER", cUser, 1);
                setenv("RCLONE_CONFIG_BENCH_PASS", obscured.c_str(), 1);
            }
            const bool hasRclone = !rclone.empty() && !obscured.empty();

            std::filesystem::create_directories(apache.davFolder() + "/many");
            for (int i = 0; i < 10000; ++i) std::ofstream(apache.davFolder() + "/many/file-" + std::to_string(i) + ".txt") << i;
            auto listClient = bench::runChildQuietly({self, "--child", "list-client", server, "/many", "-"});
            auto listItems = bench::runChildQuietly({self, "--child", "list-items", server, "/dav/many", "-"});
            auto listCurl = bench::runChildQuietly({curl, "-s", "-f", "-u", credentials, "-X", "PROPFIND", "-H", "Depth: 1", "-o", "/dev/null",
                                                    apache.url("/dav/many/")});
            bench::ChildRun listRclone;
            if (hasRclone) listRclone = bench::runChildQuietly({rclone, "lsf", "bench:many"});
            std::printf("listing 10000 entries: client %s (%.1f MB), items %s (%.1f MB), curl %s, rclone %s",
                        seconds(listClient).c_str(), listClient.peakMegabytes, seconds(listItems).c_str(), listItems.peakMegabytes,
                        seconds(listCurl).c_str(), seconds(listRclone, hasRclone).c_str());
            if (hasRclone && listRclone.succeeded) std::printf("; items/rclone %.2f (goal <= 1.5)", listItems.seconds / listRclone.seconds);
            std::printf("\n");

            std::printf("%-7s %-9s %14s %14s %14s %14s %10s\n", "size", "way", "client", "curl", "rclone", "items", "client MB");
            for (std::size_t megabytes : {1, 10, 100}) {
                const std::string name = std::to_string(megabytes) + "mb.bin";
                const std::string source = folder + "/" + name;
                makeFile(source, megabytes);
                std::filesystem::copy_file(source, apache.davFolder() + "/" + name);
                const auto downs = bench::medianChildRuns(
                    {{WEBDAV_TRANSFER_CHILD, "get", server, "/" + name, folder + "/client-" + name, cUser, cPassword},
                     {curl, "-s", "-f", "-u", credentials, "-o", folder + "/curl-" + name, apache.url("/dav/" + name)}},
                    cRuns);
                const bench::ChildRun& down = downs[0];
                const bench::ChildRun& downCurl = downs[1];
                bench::ChildRun downRclone, upRclone;
                if (hasRclone) downRclone = bench::runChildQuietly({rclone, "copyto", "bench:" + name, folder + "/rclone-" + name});
                auto downItems = bench::runChildQuietly({self, "--child", "item-get", server, "/dav/" + name, folder + "/items-" + name});
                const auto ups = bench::medianChildRuns(
                    {{WEBDAV_TRANSFER_CHILD, "put", server, "/up-client-" + name, source, cUser, cPassword},
                     {curl, "-s", "-f", "-o", "/dev/null", "-u", credentials, "-T", source, apache.url("/dav/up-curl-" + name)}},
                    cRuns);
                const bench::ChildRun& up = ups[0];
                const bench::ChildRun& upCurl = ups[1];
                if (hasRclone) upRclone = bench::runChildQuietly({rclone, "copyto", source, "bench:up-rclone-" + name});
                std::printf("%-7s %-9s %14s %14s %14s %14s %10.1f\n", (std::to_string(megabytes) + " MB").c_str(), "down",
                            rate(megabytes, down).c_str(), rate(megabytes, downCurl).c_str(), rate(megabytes, downRclone, hasRclone).c_str(),
                            rate(megabytes, downItems).c_str(), down.peakMegabytes);
                std::printf("%-7s %-9s %14s %14s %14s %14s %10.1f\n", "", "up", rate(megabytes, up).c_str(), rate(megabytes, upCurl).c_str(),
                            rate(megabytes, upRclone, hasRclone).c_str(), "-", up.peakMegabytes);
                std::printf("%-7s peak RSS: client down %.1f MB, up %.1f MB; items down %.1f MB; curl down %.1f MB\n", "",
                            down.peakMegabytes, up.peakMegabytes, downItems.peakMegabytes, downCurl.peakMegabytes);
            }
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
