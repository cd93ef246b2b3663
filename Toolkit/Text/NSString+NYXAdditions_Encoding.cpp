// Decoding bytes of undeclared encoding.
#include "Toolkit/Text/NSString+NYXAdditions_Encoding.hpp"

#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Text/RegularExpression.hpp"

#include <array>

namespace NSString_NYXAdditions {

namespace {

// Candidates in the order they are tried; on equal scores the earlier stays.
constexpr std::array<ns::StringEncoding, 5> kCandidates = {
    ns::MacOSRomanStringEncoding, ns::WindowsCP1252StringEncoding, ns::ISOLatin1StringEncoding,
    ns::UTF16BigEndianStringEncoding, ns::UTF16LittleEndianStringEncoding};

constexpr ns::Integer kScoredPrefix = 5000;

const std::vector<std::shared_ptr<ns::RegularExpression>>& scoringPatterns() {
    static const std::vector<std::shared_ptr<ns::RegularExpression>> patterns = [] {
        std::vector<std::shared_ptr<ns::RegularExpression>> out;
        for (const char16_t* pattern : {u"[\t\n ]+", u"[äöüÄÖÜß]", u"[éàèùçâêîôû]", u"[ëüñ¡¿]"}) {
            out.push_back(ns::RegularExpression::regularExpressionWithPattern_options_error(pattern, {}, nullptr));
        }
        return out;
    }();
    return patterns;
}

ns::String withLineFeeds(const ns::String& text) {
    if (text.utf16().find(u'\r') == std::u16string::npos) return text;
    ns::MutableString out(text);
    out.replaceOccurrencesOfString_withString_options_range(u"\r\n", u"\n", ns::LiteralSearch, {0, out.length()});
    out.replaceOccurrencesOfString_withString_options_range(u"\r", u"\n", ns::LiteralSearch, {0, out.length()});
    return out;
}

}  // namespace

ns::Integer naturalTextScore(const ns::String& text) {
    const ns::Range prefix{0, std::min(text.length(), kScoredPrefix)};
    ns::Integer score = 0;
    for (const auto& pattern : scoringPatterns()) score += pattern->numberOfMatchesInString_options_range(text, {}, prefix);
    return score;
}

std::optional<ns::String> stringWithContentsOfData_usedEncoding_detector(const ns::Data* data,
                                                                         ns::StringEncoding* usedEncoding,
                                                                         const ns::EncodingDetector& detector) {
    if (!data) return std::nullopt;
    std::optional<ns::String> result;
    ns::StringEncoding encoding = ns::UTF8StringEncoding;
    if (auto detected = detector.detect(*data)) {
        result = std::move(detected->text);
        encoding = detected->encoding;
    } else {
        const auto ascii = ns::String::stringWithData_encoding(*data, ns::ASCIIStringEncoding);
        const auto utf8 = ns::String::stringWithData_encoding(*data, ns::UTF8StringEncoding);
        if (utf8) {
            // Both the "UTF-8 no longer than ASCII" rule and the plain UTF-8
            // fallback pick UTF-8 here.
            result = utf8;
            encoding = ns::UTF8StringEncoding;
        } else {
            ns::Integer bestScore = 0;
            size_t best = 0;
            std::array<ns::Integer, kCandidates.size()> lengths{};
            for (size_t k = 0; k < kCandidates.size(); ++k) {
                auto decoded = ns::String::stringWithData_encoding(*data, kCandidates[k]);
                if (!decoded) continue;
                lengths[k] = decoded->length();
                const ns::Integer score = naturalTextScore(*decoded);
                if (score > bestScore || (score == bestScore && lengths[k] < lengths[best])) {
                    result = std::move(decoded);
                    encoding = kCandidates[k];
                    best = k;
                    bestScore = score;
                }
            }
            if (ascii && naturalTextScore(*ascii) > bestScore) {
                result = ascii;
                encoding = ns::ASCIIStringEncoding;
            }
        }
    }
    if (!result) return std::nullopt;
    if (usedEncoding) *usedEncoding = encoding;
    return withLineFeeds(*result);
}

std::optional<ns::String> stringWithContentsOfData_usedEncoding_error(const ns::Data* data,
                                                                      ns::StringEncoding* usedEncoding,
                                                                      ns::ErrorPtr* /*error*/) {
    return stringWithContentsOfData_usedEncoding_detector(data, usedEncoding, ns::EncodingDetector::standard());
}

}  // namespace NSString_NYXAdditions
