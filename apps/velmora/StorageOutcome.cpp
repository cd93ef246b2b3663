#include "apps/velmora/StorageOutcome.hpp"

#include "apps/velmora/Host.hpp"

#include "Dockra/Core/DXErrors.hpp"
#include "Dockra/Core/DXFile.hpp"
#include "Dockra/Core/DXFolder.hpp"
#include "Platform/Foundation/Services/PropertyListJSON.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Format.hpp"

#include <iostream>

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

int printContents(const std::shared_ptr<DXFile>& file, double seconds) {
    ns::Data contents;
    if (int status = downloadContents(file, seconds, contents)) return status;
    std::cout << contents.asStringView();
    return 0;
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
