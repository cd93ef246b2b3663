/*
 * Checks that access grants are counted per path and that refusals hold for a path or for every
 * request. The tests ask and give back through the functions that take a URL, then compare the
 * counts kept by SecurityScopedAccess.
 */
#include "Platform/Services/SecurityScopedAccess.hpp"

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

namespace svc {
namespace {

using ns::testing::homePath;
using ns::testing::urlAt;
namespace scope = URL_SecurityScope;

class SecurityScopedAccessTests : public ns::testing::PlatformTest {};

TEST_F(SecurityScopedAccessTests, GrantsAreCountedUntilGivenBack) {
    auto url = urlAt("Drive/a.txt");
    EXPECT_TRUE(scope::startAccessingSecurityScopedResource(*url));
    EXPECT_TRUE(scope::startAccessingSecurityScopedResource(*url));
    EXPECT_EQ(SecurityScopedAccess::openGrantCount(url->path()), 2);
    scope::stopAccessingSecurityScopedResource(*url);
    scope::stopAccessingSecurityScopedResource(*url);
    scope::stopAccessingSecurityScopedResource(*url);  // one too many: ignored
    EXPECT_EQ(SecurityScopedAccess::totalOpenGrantCount(), 0);
    // Had the extra stop taken the count to -1, this grant would bring it to 0 and not to 1.
    EXPECT_TRUE(scope::startAccessingSecurityScopedResource(*url));
    EXPECT_EQ(SecurityScopedAccess::openGrantCount(url->path()), 1);
}

TEST_F(SecurityScopedAccessTests, RefusalsCoverAPathAndEverythingBelowIt) {
    SecurityScopedAccess::denyAccessToPath(ns::String(homePath("Drive/Private")));
    // "Drive/Private2" begins with the same text as the refused path but is another folder, so a
    // plain prefix comparison would fail this row.
    struct Case {
        const char* path;
        bool granted;
    } cases[] = {
        {"Drive/Private", false},
        {"Drive/Private/a.txt", false},
        {"Drive/Private2/a.txt", true},
        {"Drive/a.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(scope::startAccessingSecurityScopedResource(*urlAt(c.path)), c.granted);
    }
    // Two of the four rows are granted and never given back.
    EXPECT_EQ(SecurityScopedAccess::totalOpenGrantCount(), 2) << "refused requests hold no grant";

    SecurityScopedAccess::denyAllAccess(true);
    EXPECT_FALSE(scope::startAccessingSecurityScopedResource(*urlAt("Drive/a.txt")));
    // Lifts both kinds of refusal: the path asked for next lies under the one denied at the start.
    SecurityScopedAccess::reset();
    EXPECT_TRUE(scope::startAccessingSecurityScopedResource(*urlAt("Drive/Private/a.txt")));
}

}  // namespace
}  // namespace svc
