/*
 * Checks how errors describe and compare themselves and what a failed assertion does. An error's
 * text comes from its user info when that holds a description, and is otherwise built from its
 * domain and code. A failed NS_ASSERT logs a line and throws an exception that carries the
 * formatted message.
 */
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using ns::String;

TEST(Error, DescriptionsAndMessages) {
    auto plain = ns::Error::errorWithDomain_code_userInfo("X", 3);
    EXPECT_EQ(plain->localizedDescription(), String(u"The operation couldn\u2019t be completed. (X error 3.)"));
    auto underlying = ns::Error::posixError(2, String("/tmp/missing"));
    auto wrapped = ns::Error::errorWithDomain_code_userInfo(
        ns::NSCocoaErrorDomain, 260,
        ns::Dictionary{{ns::NSLocalizedDescriptionKey, ns::Id("The file doesn't exist.")},
                       {ns::NSUnderlyingErrorKey, ns::Id(underlying)}});
    // The description given in the user info wins over the built sentence that plain falls back
    // to.
    EXPECT_EQ(wrapped->localizedDescription(), String("The file doesn't exist."));
    EXPECT_EQ(wrapped->underlyingError(), underlying);
    EXPECT_EQ(underlying->description(),
              String("Error Domain=NSPOSIXErrorDomain Code=2 \"No such file or directory\" UserInfo={NSFilePath=/tmp/missing, "
                     "NSLocalizedDescription=No such file or directory}"));
    // The second error is a separate object with the same domain, code and user info, so isEqual
    // compares contents, not identity.
    EXPECT_TRUE(wrapped->isEqual(*ns::Error::errorWithDomain_code_userInfo(ns::NSCocoaErrorDomain, 260, wrapped->userInfo())));
    EXPECT_FALSE(plain->isEqual(*wrapped));
}

TEST(Exception, AssertionRaisesInternalInconsistencyAndLogs) {
    ns::testing::LogCapture log;
    int count = 3;
    try {
        NS_ASSERT(count > 5, "count %d too small", count);
        FAIL();
    } catch (const ns::Exception& e) {
        EXPECT_EQ(e.name(), ns::NSInternalInconsistencyException);
        EXPECT_EQ(e.reason(), String("count 3 too small"));
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("*** Assertion failure in "));
    // A condition that holds must not throw.
    EXPECT_NO_THROW(NS_ASSERT(count == 3, "fine"));
}
