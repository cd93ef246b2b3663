#include "apps/velmora/StorageOutcome.hpp"

#include "apps/velmora/Host.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Services/TemporaryFiles.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/UUID.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace velmora {

namespace {

std::string gSignInHint;

}  // namespace

void setSignInHint(std::string hint) { gSignInHint = std::move(hint); }

int failWith(const ns::ErrorPtr& error) {
    std::string line = ns::stringWithFormat("error %ld: %@", error->code(), error->localizedDescription()).UTF8String();
    // A sign-in that failed, was given up or is gone (4: the library's "not
    // open"; 401: a service's refusal passed on unchanged): say how to sign in again.
    const bool signIn = error->code() == 4 || error->code() == 401 ||
                        (error->domain() == DXDockraErrorDomain && (error->code() == 1 || error->code() == 2));
    if (signIn && !gSignInHint.empty()) line += " (" + gSignInHint + ")";
    return fail(line);
}

int await(const std::shared_ptr<Outcome>& outcome, double seconds) {
    ns::RunLoop::main().runUntil([outcome] { return outcome->done; }, seconds);
    if (!outcome->done) return fail("the storage did not answer");
    return outcome->error ? failWith(outcome->error) : 0;
}

ns::Block<void(const ns::ErrorPtr&)> failureInto(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const ns::ErrorPtr& error) {
        outcome->error = error;
        outcome->done = true;
    };
}

int downloadContents(const std::shared_ptr<DXFile>& file, double seconds, ns::Data& contents) {
    auto outcome = std::make_shared<Outcome>();
    auto downloaded = std::make_shared<ns::Data>();
    file->downloadContentsWithSuccessBlock_andFailureBlock(
        [outcome, downloaded](const ns::Data& data) {
            *downloaded = data;
            outcome->done = true;
        },
        failureInto(outcome));
    if (int status = await(outcome, seconds)) return status;
    contents = *downloaded;
    return 0;
}

int checkReadableLocalFile(const std::string& path) {
    std::error_code failure;
    if (std::filesystem::is_regular_file(path, failure) && std::ifstream(path, std::ios::binary).is_open()) return 0;
    // The platform's own file error names what is wrong (missing, a folder, no permission).
    ns::ErrorPtr readError;
    if (!ns::Data::dataWithContentsOfFile_error(ns::String(path), &readError) && readError) return failWith(readError);
    return fail(path + " cannot be read");
}

int downloadContentsToFile(const std::shared_ptr<DXFile>& file, double seconds, const std::string& localPath) {
    auto outcome = std::make_shared<Outcome>();
    file->downloadContentsToPath_withSuccessBlock_andFailureBlock(ns::String(localPath), [outcome] { outcome->done = true; },
                                                                 failureInto(outcome));
    const int status = await(outcome, seconds);
    // A download given up on stops here, so nothing arrives at the path later.
    if (!outcome->done) file->cancelContentsDownload();
    return status;
}

int printContents(const std::shared_ptr<DXFile>& file, double seconds) {
    // Through a file of the working folder, printed a slice at a time: a
    // large file is never held whole. The name goes as soon as the file is
    // open, so a print cut short leaves nothing behind; a process killed
    // before that leaves a download named after it, which the next one removes.
    const ns::String folder = ns::Sandbox::temporaryPath();
    ns::FileManager::defaultManager().createDirectoryAtPath_withIntermediateDirectories_error(folder, true, nullptr);
    const std::string path = folder.UTF8String() + "/" + ns::temporaryFileName(ns::cDownloadTemporaryPrefix) + "cat-" +
                             ns::UUID().UUIDString().UTF8String();
    if (int status = downloadContentsToFile(file, seconds, path)) return status;
    std::ifstream in(path, std::ios::binary);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!in) return fail("the downloaded contents could not be read");
    std::vector<char> slice(1 << 20);
    while (in.read(slice.data(), static_cast<std::streamsize>(slice.size())) || in.gcount() > 0) {
        std::cout.write(slice.data(), in.gcount());
    }
    std::cout.flush();
    return std::cout ? 0 : fail("the contents could not be written to the output");
}

int printChildren(const std::shared_ptr<DXFolder>& folder, double seconds, bool json,
                  const std::function<ns::Dictionary(const ns::Id&)>& describe) {
    auto outcome = std::make_shared<Outcome>();
    auto children = std::make_shared<ns::Array>();
    folder->listChildrenWithSuccessBlock_andFailureBlock(
        [outcome, children](const ns::Array& items) {
            *children = items;
            outcome->done = true;
        },
        failureInto(outcome));
    if (int status = await(outcome, seconds)) return status;
    if (json) {
        ns::Array rows;
        for (const ns::Id& child : *children) rows.push_back(ns::Id(describe(child)));
        std::cout << ns::JSONTextFromPropertyList(ns::Id(rows), true).value_or("[]") << "\n";
        return 0;
    }
    for (const ns::Id& child : *children) {
        std::cout << shownName(child.objectAs<DXItem>()->pName().value_or("").UTF8String()) << (child.objectAs<DXFolder>() ? "/" : "")
                  << "\n";
    }
    return 0;
}

}  // namespace velmora
