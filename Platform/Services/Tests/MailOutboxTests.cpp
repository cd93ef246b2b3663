/*
 * Writes mails and messages into the outbox and reads them back from disk. Mails go through
 * Python's email parser, so an independent reader judges the format, while messages are JSON
 * records with their attachments stored as files in a folder of their own. Nothing can be written
 * until setUp() has made an account, so the tests that expect output call it first.
 */
#include "Platform/Services/MailOutbox.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Python's email package reads the message back: the subject, then per part
// its content type, file name and decoded length, and the body's text.
const char* kParser = R"(import email, email.policy, json, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
parts = []
for p in m.iter_parts():
    payload = p.get_payload(decode=True)
    parts.append({'type': p.get_content_type(), 'name': p.get_filename(), 'bytes': len(payload),
                  'text': payload.decode('utf-8') if p.get_content_maintype() == 'text' and not p.get_filename() else None})
print(json.dumps({'subject': str(m['subject']), 'type': m.get_content_type(), 'unsent': m['X-Unsent'],
                  'headers': sorted(set(m.keys())), 'parts': parts}))
)";

class MailOutboxTests : public ns::testing::PlatformTest {
protected:
    // Runs the script on one mail and returns its JSON. A failed start or a non-zero exit gives
    // null and unreadable output gives a discarded value, so is_object() tells success from all of
    // these.
    nlohmann::json parse(const ns::String& path) {
        const std::string script = sandboxHome() + "/parse.py";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Python starts.
        std::ofstream(script) << kParser;
        std::string output;
        FILE* pipe = popen(("python3 '" + script + "' '" + path.UTF8String() + "'").c_str(), "r");
        if (!pipe) return nullptr;
        char buffer[4096];
        while (std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
        // Called after the output has been read to its end; waiting earlier could block for good
        // if Python filled the pipe. It also yields the exit status.
        if (pclose(pipe) != 0) return nullptr;
        return nlohmann::json::parse(output, nullptr, false);
    }
    // Passes the length explicitly, so the data does not depend on a terminating zero.
    static ns::Data bytes(const std::string& text) { return ns::Data(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
};

TEST_F(MailOutboxTests, NothingIsWrittenWithoutAnAccount) {
    EXPECT_FALSE(svc::MailOutbox::canSendMail());
    ns::ErrorPtr error;
    EXPECT_FALSE(svc::MailOutbox::writeMail({}, svc::MailOutbox::Sent, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(svc::MailOutbox::writeMessage({}, &error));
    // The one step that changes the answers: before it canSendMail() is false and both writes are
    // refused, after it all three queries are true.
    ASSERT_TRUE(svc::MailOutbox::setUp());
    EXPECT_TRUE(svc::MailOutbox::canSendMail() && svc::MailOutbox::canSendText() && svc::MailOutbox::canSendAttachments());
}

TEST_F(MailOutboxTests, MailsParseBackWithTheirBodyAndAttachments) {
    // Without Python there is no reader to judge the result, so the test is skipped and not
    // failed.
    if (std::system("python3 -c 'import email' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(svc::MailOutbox::setUp());
    struct Case {
        std::string subject, body;
        bool html;
        std::vector<svc::ComposedAttachment> attachments;
        std::string expectedSubject;
        std::vector<std::pair<std::string, std::string>> expectedParts;  // type, file name ("" for the body)
    };
    // Far longer than the 998 characters a mail line may hold, so the writer has to break it up;
    // the decoded length then shows that nothing was lost or added.
    const std::string big(20000, 'x');
    // The literals are split after \xBC because "b" and "e" are hex digits too and would be taken
    // into the escape. In the third case the line breaks are dropped from the subject and the file
    // name, while the quote in the name survives.
    const Case cases[] = {
        {"Notes", "Hello\n\nCredits\n", false, {}, "Notes", {{"text/plain", ""}}},
        {"Brief \xC3\xBC" "ber", "<p>Hi</p>", true, {{bytes("{\\rtf1}"), u"application/rtf", u"\u00DCber.rtf"}}, "Brief \xC3\xBC" "ber",
         {{"text/html", ""}, {"application/rtf", "\xC3\x9C" "ber.rtf"}}},
        // CR/LF in a subject or a file name never start a header of their own.
        {"Hi\r\nBcc: eve@example.org", "x", false, {{bytes(big), u"text/plain\r\nX-Evil: 1", u"a\"b\r\nX-Evil: 2.txt"}},
         "HiBcc: eve@example.org", {{"text/plain", ""}, {"application/octet-stream", "a\"bX-Evil: 2.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        svc::Composition mail;
        mail.subject = ns::String(c.subject.c_str());
        mail.body = ns::String(c.body.c_str());
        mail.bodyIsHTML = c.html;
        mail.attachments = c.attachments;
        ns::ErrorPtr error;
        auto path = svc::MailOutbox::writeMail(mail, svc::MailOutbox::Sent, &error);
        ASSERT_TRUE(path);
        auto parsed = parse(*path);
        ASSERT_TRUE(parsed.is_object());
        // Holds for the first case too: a mail without attachments still has the multipart form,
        // with the body as its single part.
        EXPECT_EQ(parsed["type"], "multipart/mixed");
        EXPECT_EQ(parsed["subject"], c.expectedSubject);
        for (const auto& header : parsed["headers"]) EXPECT_NE(header, "X-Evil");
        ASSERT_EQ(parsed["parts"].size(), c.expectedParts.size());
        // The body comes first and must match exactly, final newline included. The parser reports
        // text for it because it is a text part without a file name.
        EXPECT_EQ(parsed["parts"][0]["text"], c.body);
        for (std::size_t i = 0; i < c.expectedParts.size(); ++i) {
            // An unusable content type is replaced, not repaired: "text/plain" followed by a line
            // break comes back as application/octet-stream.
            EXPECT_EQ(parsed["parts"][i]["type"], c.expectedParts[i].first);
            // The body's name is null in the JSON, not "", so it is not compared. Attachments
            // follow it, which makes parts[i] belong to attachments[i - 1].
            if (i == 0) continue;
            EXPECT_EQ(parsed["parts"][i]["name"], c.expectedParts[i].second);
            EXPECT_EQ(parsed["parts"][i]["bytes"], c.attachments[i - 1].data.length());
        }
    }
}

TEST_F(MailOutboxTests, SavedMailIsMarkedUnsentAndMessagesKeepTheirFilesInside) {
    if (std::system("python3 -c 'import email' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(svc::MailOutbox::setUp());
    auto draft = svc::MailOutbox::writeMail({}, svc::MailOutbox::Saved, nullptr);
    ASSERT_TRUE(draft);
    // A header value is text, so the mark is the string "1" and not a number.
    EXPECT_EQ(parse(*draft)["unsent"], "1");

    svc::Composition message;
    message.body = u"\n\nCredits";
    // One name climbs out of its folder and the other would be a hidden file. Both must be changed
    // for storage, but the record keeps the original for display.
    message.attachments = {{bytes("one"), u"public.plain-text", u"../../escape.txt"}, {bytes("two"), u"public.html", u".hidden"}};
    auto path = svc::MailOutbox::writeMessage(message, nullptr);
    ASSERT_TRUE(path);
    std::ifstream in(path->UTF8String());
    auto record = nlohmann::json::parse(in);
    EXPECT_EQ(record["body"], "\n\nCredits");
    ASSERT_EQ(record["attachments"].size(), 2u);
    // The path is relative to the outbox folder. "../../escape.txt" is cut to its last component
    // and ".hidden" loses its dot. The number is 0001 although a draft was written before, so
    // mails do not advance it.
    EXPECT_EQ(record["attachments"][0]["file"], "message-0001/escape.txt");
    EXPECT_EQ(record["attachments"][0]["name"], "../../escape.txt");
    EXPECT_EQ(record["attachments"][1]["file"], "message-0001/hidden");
    EXPECT_EQ(record["attachments"][1]["type"], "public.html");
    EXPECT_TRUE(std::filesystem::exists(svc::MailOutbox::path().UTF8String() + "/message-0001/escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(sandboxHome() + "/escape.txt"));
}

}  // namespace
