// The client's Thrift codec and reply reading, and the OAuth 1.0a pieces:
// round trips, hostile replies, and the published signature example.
#include "Dockra/Services/Evernote/DXEvernoteNoteStore.hpp"
#include "Dockra/Services/Evernote/DXEvernoteOAuth.hpp"

#include <gtest/gtest.h>

namespace {

using T = DXThriftType;

// A reply of `method` whose result struct holds what `body` writes.
std::string reply(const std::string& method, const std::function<void(DXThriftWriter&)>& body,
                  DXThriftMessageType type = DXThriftMessageType::Reply) {
    DXThriftWriter out;
    out.writeMessageBegin(method, type, 1);
    body(out);
    out.writeFieldStop();
    return out.take();
}

ns::ErrorPtr readNote(const std::string& bytes, DXEvernoteNote& note) {
    return DXEvernoteReadReply(bytes, "getNote", [&](DXThriftReader& in, const DXThriftField& field) {
        in.expectType(field, T::Struct);
        if (in.failed()) return false;
        note = DXEvernoteTypes::readNote(in);
        return !in.failed();
    });
}

TEST(DXThriftCodec, NoteRoundTripsAndUnknownFieldsAreSkipped) {
    DXEvernoteNote note;
    note.guid = "g1";
    note.title = "Title ü";
    note.content = "<en-note/>";
    note.contentLength = 10;
    note.created = 1700000000123;
    note.updated = -5;
    DXEvernoteResource resource;
    resource.guid = "r1";
    resource.mime = "image/png";
    resource.data = DXEvernoteData{std::string("\x01\x02", 2), 2, std::string("\0x", 2)};
    note.resources = std::vector<DXEvernoteResource>{resource};
    const std::string bytes = reply("getNote", [&](DXThriftWriter& out) {
        // Fields the client does not know, of every kind, before the result.
        out.writeFieldBegin(T::Map, 9);
        out.writeByte(static_cast<std::uint8_t>(T::String));
        out.writeByte(static_cast<std::uint8_t>(T::I32));
        out.writeI32(1);
        out.writeString("k");
        out.writeI32(3);
        out.writeFieldBegin(T::Struct, 0);
        out.writeFieldBegin(T::List, 12);  // tagGuids: skipped
        out.writeListBegin(T::String, 2);
        out.writeString("t1");
        out.writeString("t2");
        out.writeFieldBegin(T::Double, 99);
        out.writeI64(0);
        DXEvernoteTypes::writeNote(out, note);
    });
    DXEvernoteNote read;
    ASSERT_EQ(readNote(bytes, read), nullptr);
    EXPECT_EQ(read.guid, note.guid);
    EXPECT_EQ(read.title, note.title);
    EXPECT_EQ(read.content, note.content);
    EXPECT_EQ(read.created, note.created);
    EXPECT_EQ(read.updated, note.updated);
    ASSERT_TRUE(read.resources);
    ASSERT_EQ(read.resources->size(), 1u);
    EXPECT_EQ(read.resources->front().data->body, std::string("\0x", 2));
    EXPECT_EQ(DXEvernoteTypes::resourcesSize(read), 2);
}

TEST(DXThriftCodec, HostileRepliesFailWithoutReadingPastThem) {
    const std::string good = reply("getNote", [](DXThriftWriter& out) {
        out.writeFieldBegin(T::Struct, 0);
        DXEvernoteNote note;
        note.guid = "g";
        note.title = "t";
        DXEvernoteTypes::writeNote(out, note);
    });
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string deep = reply("getNote", [](DXThriftWriter& out) {
        out.writeFieldBegin(T::Struct, 0);
        for (int i = 0; i < 200; ++i) out.writeFieldBegin(T::Struct, 50);
    });
    const std::vector<Case> cases = {
        {"empty", ""},
        {"old message header", std::string("\x00\x00\x00\x07getNote\x02\x00\x00\x00\x01", 16)},
        {"truncated", good.substr(0, good.size() - 3)},
        {"string past the end", reply("getNote", [](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 0);
             out.writeFieldBegin(T::String, 1);
             out.writeI32(1 << 30);
         })},
        {"negative length", reply("getNote", [](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 0);
             out.writeFieldBegin(T::String, 2);
             out.writeI32(-1);
         })},
        {"list count past the end", reply("getNote", [](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 0);
             out.writeFieldBegin(T::List, 13);
             out.writeListBegin(T::Struct, 0x7fffffff);
         })},
        {"wrong field type", reply("getNote", [](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 0);
             out.i32Field(2, 5);  // the title as a number
             out.writeFieldStop();
         })},
        {"unknown type byte", reply("getNote", [](DXThriftWriter& out) { out.writeFieldBegin(static_cast<T>(99), 4); })},
        {"deep nesting", deep},
        {"no result", reply("getNote", [](DXThriftWriter&) {})},
        {"another call's reply", reply("findNotes", [](DXThriftWriter& out) {
             out.writeFieldBegin(T::Struct, 0);
             out.writeFieldStop();
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DXEvernoteNote note;
        ns::ErrorPtr error = readNote(c.bytes, note);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), DXEvernoteClientErrorUnreadable);
    }
}

TEST(DXThriftCodec, DeclaredExceptionsBecomeTheirErrors) {
    struct Case {
        std::int16_t field;
        std::function<void(DXThriftWriter&)> write;
        ns::Integer code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {1, [](DXThriftWriter& out) { out.i32Field(1, 8); out.stringField(2, "authenticationToken"); }, 8, "authenticationToken"},
        {2, [](DXThriftWriter& out) { out.i32Field(1, 19); out.stringField(2, "slow"); out.i32Field(3, 30); }, 19, "try again in 30 s"},
        {3, [](DXThriftWriter& out) { out.stringField(1, "Note.guid"); }, DXEvernoteClientErrorNotFound, "Note.guid"},
        {1, [](DXThriftWriter& out) { out.i32Field(1, 123456); }, DXEvernoteClientErrorUnreadable, "123456"},
    };
    for (const Case& c : cases) {
        const std::string bytes = reply("getNote", [&](DXThriftWriter& out) {
            out.writeFieldBegin(T::Struct, c.field);
            c.write(out);
            out.writeFieldStop();
        });
        DXEvernoteNote note;
        ns::ErrorPtr error = readNote(bytes, note);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_NE(error->localizedDescription().UTF8String().find(c.text), std::string::npos) << error->localizedDescription().UTF8String();
    }
    // The protocol's own exception message.
    const std::string failed = reply("getNote", [](DXThriftWriter& out) { out.stringField(1, "Internal error"); }, DXThriftMessageType::Exception);
    DXEvernoteNote note;
    ns::ErrorPtr error = readNote(failed, note);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedDescription().UTF8String().find("Internal error"), std::string::npos);
}

TEST(DXEvernoteOAuth, SignsThePublishedExample) {
    const DXOAuth1Parameters parameters = {
        {"file", "vacation.jpg"},          {"size", "original"},           {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
        {"oauth_token", "nnch734d00sl2jdk"}, {"oauth_signature_method", "HMAC-SHA1"}, {"oauth_timestamp", "1191242096"},
        {"oauth_nonce", "kllo9940pd9333jh"}, {"oauth_version", "1.0"},
    };
    const std::string base = DXEvernoteOAuth::signatureBaseString("GET", "http://photos.example.net/photos", parameters);
    EXPECT_EQ(base, "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%26oauth_nonce%"
                    "3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26oauth_token%"
                    "3Dnnch734d00sl2jdk%26oauth_version%3D1.0%26size%3Doriginal");
    EXPECT_EQ(DXEvernoteOAuth::signature(base, "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
}

TEST(DXEvernoteOAuth, FormAnswersAreReadStrictly) {
    auto form = DXEvernoteOAuth::parseForm("oauth_token=a%2Fb&edam_noteStoreUrl=https%3A%2F%2Fh%2Fshard&oauth_token=second\r\n");
    ASSERT_TRUE(form);
    EXPECT_EQ((*form)["oauth_token"], "a/b") << "a name given twice keeps its first value";
    EXPECT_EQ((*form)["edam_noteStoreUrl"], "https://h/shard");
    for (const std::string& bad : std::vector<std::string>{"oauth_token", "a=%zz", "a=%4", std::string(DXEvernoteOAuth::cMaximumFormLength + 1, 'a')}) {
        EXPECT_FALSE(DXEvernoteOAuth::parseForm(bad)) << bad.substr(0, 20);
    }
    EXPECT_TRUE(DXEvernoteOAuth::parseForm("")->empty());
}

}  // namespace
