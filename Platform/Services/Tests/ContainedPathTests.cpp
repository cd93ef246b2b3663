/*
 * Checks the rules that keep a new item inside a container folder, on a small tree in the test's
 * home. A name is judged first by itself; building a URL from it also requires that the folder it
 * goes into lies in the container. The third check, whether a path is below a folder, is tested
 * separately with paths that mostly do not exist on disk. Refusals of a name and of a folder share
 * one error code.
 */
#include "Platform/Services/ContainedPath.hpp"

#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <filesystem>

namespace svc {
namespace {

using ns::testing::homePath;

class ContainedPathTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Outside is a real folder beside the container, so an escape that leads there is refused
        // for its place and not because nothing is there.
        std::filesystem::create_directories(homePath("Container/Documents"));
        std::filesystem::create_directories(homePath("Outside"));
        container = ns::URL::fileURLWithPath(ns::String(homePath("Container")));
        documents = ns::URL::fileURLWithPath(ns::String(homePath("Container/Documents")));
    }
    ns::URLPtr container;
    ns::URLPtr documents;
};

TEST_F(ContainedPathTests, NamesThatWouldLeaveTheFolderAreRefused) {
    // Documents lies inside the container, so the name alone decides, and both functions must
    // agree on each row. Dots are refused only as the whole name: "a..b" passes and ".." does not.
    // The nul row gives its length of 3, since without it the string would end at the nul and
    // become the acceptable name "a".
    struct Case {
        const char* label;
        std::u16string name;
        bool accepted;
    } cases[] = {
        {"plain", u"Notes.txt", true},
        {"leading dot", u".hidden", true},
        {"dots inside", u"a..b", true},
        {"empty", u"", false},
        {"dot", u".", false},
        {"dot dot", u"..", false},
        {"climbs", u"../Outside", false},
        {"slash", u"a/b", false},
        {"absolute", u"/etc/passwd", false},
        {"nul", std::u16string(u"a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isSafeItemName(ns::String(c.name)), c.accepted);
        ns::ErrorPtr error;
        ns::URLPtr url = URLByAppendingContainedName(*documents, ns::String(c.name), *container, &error);
        EXPECT_EQ(url != nullptr, c.accepted);
        if (c.accepted) {
            // An accepted name is appended unchanged, with no cleaning up.
            EXPECT_EQ(url->path(), documents->path().stringByAppendingPathComponent(ns::String(c.name)));
        } else {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
            EXPECT_EQ(error->code(), ns::NSFileWriteInvalidFileNameError);
        }
    }
}

TEST_F(ContainedPathTests, AFolderOutsideTheContainerGetsNoChildren) {
    // A stored URL that was tampered with, or a folder that is a link leading out.
    ns::testing::makeLink(homePath("Outside"), homePath("Container/Documents/Escape"));
    // The name is harmless in each row, so the folder decides. Two rows begin with the container's
    // path as text: the first climbs from Documents through Container and out, and the link shows
    // its real place only when it is followed.
    struct Case {
        const char* label;
        std::string folder;
    } cases[] = {
        {"climbing path", "Container/Documents/../../Outside"},
        {"sibling of the container", "Outside"},
        {"link leading out", "Container/Documents/Escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ns::ErrorPtr error;
        auto folder = ns::URL::fileURLWithPath(ns::String(homePath(c.folder)));
        EXPECT_EQ(URLByAppendingContainedName(*folder, "x.txt", *container, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), ns::NSFileWriteInvalidFileNameError);
    }
}

TEST_F(ContainedPathTests, InsideMeansStrictlyBelowTheFolder) {
    // Dots count after they are resolved: "x/../a.txt" is a child, while "a/.." is the folder
    // itself and so not inside. Documents2 begins with the same letters, so a comparison has to
    // end at a slash.
    struct Case {
        const char* label;
        std::string path;
        bool inside;
    } cases[] = {
        {"child", "Container/Documents/a.txt", true},
        {"grandchild", "Container/Documents/x/y.txt", true},
        {"resolved dots", "Container/Documents/x/../a.txt", true},
        {"the folder itself", "Container/Documents", false},
        {"the folder with a slash", "Container/Documents/", false},
        {"dots back to the folder", "Container/Documents/a/..", false},
        {"name sharing a prefix", "Container/Documents2/a.txt", false},
        {"parent", "Container", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isPathInsideFolder(ns::String(homePath(c.path)), documents->path()), c.inside);
    }
    // A relative path names no fixed place and is never inside.
    EXPECT_FALSE(isPathInsideFolder("relative/a.txt", documents->path()));
}

}  // namespace
}  // namespace svc
