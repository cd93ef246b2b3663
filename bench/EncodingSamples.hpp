// Samples of text in undeclared encodings for the detection benchmark, made
// at its start from public translated text that every Debian system carries:
// the message catalogs (.mo) of the essential and required packages
// (coreutils, grep, sed, tar, diffutils, dpkg, apt, bash, login,
// libpam-runtime) in each language. The translations are cleaned to lines of
// words, joined to a short line (one message), a full text of 600–700 bytes
// and a text as long of the messages with typographic quotes, dashes or
// ellipses, and encoded with iconv into the code pages that language
// is written in. A message that the code page cannot hold is left out, so
// every sample is honest text of its encoding.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct EncodingSample {
    std::string name;      // "pl.windows-1250.full"
    std::string language;  // the locale folder: "pl", "zh_CN"
    std::string encoding;  // iconv's name of the code page
    std::string utf8;      // the text
    std::string bytes;     // the text in that code page
};

// Every sample whose language has a catalog installed, in a fixed order.
std::vector<EncodingSample> makeEncodingSamples(const std::string& localeFolder = "/usr/share/locale");

}  // namespace bench
