// A storage whose opening and request completions the test drives by hand,
// for the paths a real storage cannot be made to take on demand.
#pragma once

#include "Platform/Testing/TestData.hpp"
#include "Dockra/Core/DXStorage.hpp"
#include "Dockra/Core/DXDockra.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dockra::testing {

using ns::Id;
using ns::String;

// A request whose completions the test delivers by hand.
class ScriptedRequest final : public DXStorageRequest {
public:
    struct Call {
        String operation;
        Completion completion;
    };
    void cancel() override { ++cancels; }
    void complete(const Id& output, const ns::ErrorPtr& error) {
        ASSERT_TRUE(call.completion) << "no operation started";
        auto completion = std::move(call.completion);
        completion(std::static_pointer_cast<DXStorageRequest>(shared_from_this()), output, error);
    }
    void loadInfoForFile_withCompletion(const DXFilePtr&, Completion c) override { call = {"info", std::move(c)}; }
    void uploadContents_forFile_withCompletion(const ns::Data&, const DXFilePtr&, Completion c) override { call = {"upload", std::move(c)}; }
    void createFileWithName_andData_inFolder_withCompletion(const String&, const ns::Data&, const DXFolderPtr&, Completion c) override {
        call = {"createFile", std::move(c)};
    }
    void downloadContentsForFile_withCompletion(const DXFilePtr&, Completion c) override { call = {"download", std::move(c)}; }
    void listFolder_withCompletion(const DXFolderPtr& folder, Completion c) override {
        listedPath = folder->pPath();
        call = {"list", std::move(c)};
    }
    void renameFile_to_withCompletion(const DXFilePtr&, const String&, Completion c) override { call = {"rename", std::move(c)}; }
    void deleteFile_withCompletion(const DXFilePtr&, Completion c) override { call = {"delete", std::move(c)}; }
    void copyFile_toFolder_withName_completion(const DXFilePtr&, const DXFolderPtr&, const String&, Completion c) override {
        call = {"copy", std::move(c)};
    }
    void moveFile_toFolder_withName_completion(const DXFilePtr&, const DXFolderPtr&, const String&, Completion c) override {
        call = {"move", std::move(c)};
    }
    void createFolderWithName_inFolder_withCompletion(const String&, const DXFolderPtr&, Completion c) override {
        call = {"createFolder", std::move(c)};
    }
    void deleteFolder_withCompletion(const DXFolderPtr&, Completion c) override { call = {"deleteFolder", std::move(c)}; }
    void renameFolder_to_withCompletion(const DXFolderPtr&, const String&, Completion c) override { call = {"renameFolder", std::move(c)}; }

    Call call;
    int cancels = 0;
    std::optional<String> listedPath;
};

// A storage that opens as the test says and hands out scripted requests.
class ScriptedStorage final : public DXStorage {
public:
    void openWithCompletion(OpenCompletion completion) override {
        ++opens;
        auto self = std::static_pointer_cast<DXStorage>(shared_from_this());
        ns::dispatchMain([this, self, completion, error = openError] {
            if (!error) open = true;
            if (completion) completion(self, error);
        });
    }
    void close() override { open = false; }
    bool isOpen() const override { return open; }
    DXStorageRequestPtr createStorageRequest() override {
        requests.push_back(std::make_shared<ScriptedRequest>());
        return requests.back();
    }
    std::optional<String> pRootFolderPath() const override { return String("/remote.php/webdav"); }

    bool open = true;
    int opens = 0;
    ns::ErrorPtr openError;
    std::vector<std::shared_ptr<ScriptedRequest>> requests;
};

// A started library whose Box and ownCloud storages are one scripted storage
// (open unless a test closes it), beside the real local storage. The base is
// the platform fixture, or one built on it (the UI fixture for alerts).
template <class Base> class ScriptedStorageFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ns::Bundle::setMainBundlePath(ns::String(TEST_DATA_DIR + "/MainBundle"));  // the library's store model
        scripted_ = std::make_shared<ScriptedStorage>();
        DXDockra::registerStorageFactory(DXStorageTypeBox, [this](const ns::Dictionary&) { return scripted_; });
        DXDockra::registerStorageFactory(DXStorageTypeOwnCloud, [this](const ns::Dictionary&) { return scripted_; });
        DXDockra::initializeOptionsConstants();
        DXDockra::initializeWithOptions({{DXDockraOptionsKeySupportedStorages,
                                          Id(ns::Array{Id(DXStorageTypeLocal), Id(DXStorageTypeBox), Id(DXStorageTypeOwnCloud)})}});
    }
    void TearDown() override {
        // A request a test leaves unanswered still holds its completion, and
        // through it what the caller captured: a panel holds its file, the file
        // its request. Let go of them as a storage that went away would.
        if (scripted_) {
            for (const auto& request : scripted_->requests) request->call.completion = nullptr;
            scripted_.reset();
        }
        Base::TearDown();
    }
    // A file of the scripted Box storage whose name and path are `name`.
    static DXFilePtr boxFile(const char* name = "a.txt") {
        auto file = std::make_shared<DXFile>();
        file->setPStorageType(DXStorageTypeBox);
        file->setPName(String(name));
        file->setPPath(String(name));
        return file;
    }
    // Files of the local storage, by paths relative to Documents; a missing file reads as "<missing>".
    static String documents(const char* relative) { return ns::Sandbox::documentsPath().stringByAppendingPathComponent(relative); }
    static void write(const char* relative, std::string_view text) {
        ns::testing::writeFile(documents(relative).UTF8String(), std::string(text));
    }
    static std::string read(const char* relative) { return ns::testing::readFile(documents(relative).UTF8String()); }
    static DXFolderPtr folderOf(const DXStorageType& type, const char* path) {
        auto folder = std::make_shared<DXFolder>();
        folder->setPStorageType(type);
        folder->setPName(String("F"));
        folder->setPPath(String(path));
        folder->setPHumanRedablePath(String("/F"));
        return folder;
    }

    std::shared_ptr<ScriptedStorage> scripted_;
};

class ScriptedStorageTest : public ScriptedStorageFixture<ns::testing::PlatformTest> {};

}  // namespace dockra::testing
