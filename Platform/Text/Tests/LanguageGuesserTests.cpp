/*
 * Runs sample sentences in German, English, French, Spanish and Russian through the guesser and
 * compares each answer with the bare language code, while empty text and text without letters must
 * give no language at all.
 */
#include "Platform/Text/LanguageGuesser.hpp"
#include "Platform/Testing/Printers.hpp"

#include <gtest/gtest.h>

using ns::String;
using ui::LanguageGuesser;

TEST(LanguageGuesser, NamesTheDominantLanguage) {
    struct Row { const char16_t* text; std::optional<String> language; };
    const Row rows[] = {
        {u"Die Straße war nass, und wir gingen schnell nach Hause, weil es regnete.", String(u"de")},
        {u"The street was wet, and we walked home quickly because it was raining.", String(u"en")},
        {u"La rue était mouillée et nous sommes rentrés vite parce qu'il pleuvait.", String(u"fr")},
        {u"La calle estaba mojada y volvimos rápido a casa porque llovía mucho.", String(u"es")},
        {u"Улица была мокрой, и мы быстро пошли домой, потому что шёл дождь.", String(u"ru")},
        {u"", std::nullopt},
        {u"12345 !!! ???", std::nullopt},
    };
    for (const auto& row : rows) {
        // The trace names the sentence, since the rows share one expectation line.
        SCOPED_TRACE(String(row.text).UTF8String());
        EXPECT_EQ(LanguageGuesser::dominantLanguageOfString(row.text), row.language);
    }
}
