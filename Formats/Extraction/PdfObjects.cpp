// PDF objects found by a plain scan, and the compressed object streams that
// files of newer writers keep their dictionaries in.
#include "Formats/Extraction/PdfObjects.hpp"

#include "Formats/Extraction/PdfSyntax.hpp"

#include <zlib.h>

#include <algorithm>

namespace formats {

using namespace pdfsyntax;

// Inflates zlib data into a buffer that grows as needed, up to `limit` bytes. The result is all or
// nothing: data that is damaged, cut off or larger than the limit gives none, not the part that
// was decoded.
std::optional<std::vector<std::uint8_t>> pdfInflate(const std::uint8_t* input, std::size_t length, std::size_t limit) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::vector<std::uint8_t> output;
    stream.next_in = const_cast<Bytef*>(input);
    // The zlib counter is narrower than size_t on 64-bit platforms, so the length is capped rather
    // than wrapped.
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(length, 0xFFFFFFFFu));
    int status = Z_OK;
    try {
        while (status == Z_OK) {
            if (output.size() >= limit) {
                status = Z_MEM_ERROR;
                break;
            }
            std::size_t before = output.size();
            // Starts with 64 KiB and then doubles, cut to what the limit leaves: for a limit of
            // 200 KiB the buffer is 64, 128 and then 200 KiB.
            std::size_t grow = std::min<std::size_t>(std::max<std::size_t>(before, 64 * 1024), limit - before);
            output.resize(before + grow);
            // Set anew in each round, as the resize may have moved the buffer.
            stream.next_out = output.data() + before;
            stream.avail_out = static_cast<uInt>(grow);
            status = inflate(&stream, Z_FINISH);
            // Cuts the buffer back to the bytes really written, so its size is the true count for
            // the next round and for the result.
            output.resize(before + grow - stream.avail_out);
            // Z_BUF_ERROR with room left means the input ended early.
            if (status == Z_BUF_ERROR && stream.avail_out == 0) status = Z_OK;
        }
    } catch (...) {
        // The z_stream holds memory of its own: free it before the failure
        // goes on up.
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return output;
}

// The order matters: reading an object stream needs the positions of "endstream" as a fallback for
// its length, and the file's own objects to find the streams at all. The positions are collected
// front to back and so are already sorted for the binary search in dataAt().
PdfObjects::PdfObjects(const std::uint8_t* data, std::size_t length)
    : pFile(reinterpret_cast<const char*>(data), length) {
    pTexts.push_back(pFile);
    for (std::size_t at = pFile.find("endstream"); at != std::string_view::npos; at = pFile.find("endstream", at + 9)) {
        pEndstreams.push_back(at);
    }
    indexFileObjects();
    indexObjectStreams();
}

// Looks for the word "obj" and reads backwards from it: in "12 0 obj" first the generation 0, then
// the number 12. The "obj" inside "endobj" drops out because no digits stand before it.
void PdfObjects::indexFileObjects() {
    const std::string_view file = pFile;
    for (std::size_t at = file.find("obj"); at != std::string_view::npos; at = file.find("obj", at + 3)) {
        if (at + 3 < file.size() && !isDelimiter(file[at + 3])) continue;
        std::size_t p = at;
        while (p > 0 && isSpace(file[p - 1])) --p;
        std::size_t generationStart = p;
        while (generationStart > 0 && isDigit(file[generationStart - 1])) --generationStart;
        if (generationStart == p || generationStart == 0 || !isSpace(file[generationStart - 1])) continue;
        p = generationStart - 1;
        while (p > 0 && isSpace(file[p - 1])) --p;
        std::size_t numberStart = p;
        while (numberStart > 0 && isDigit(file[numberStart - 1])) --numberStart;
        // Nine digits at most, so that the number fits a long of 32 bits.
        if (numberStart == p || p - numberStart > 9) continue;
        long number = integerAt(file, numberStart);
        // Looking no further than the window keeps the scan linear on files
        // without "endobj".
        std::string_view body = file.substr(at + 3, cPdfObjectWindow);
        // A search that fails gives npos, the largest value, so the minimum is whichever word
        // comes first, or npos when neither is in the window.
        std::size_t end = std::min(body.find("endobj"), body.find("stream"));
        Entry entry;
        // Kept as a position in the whole file, not in the body, because dataAt() reads the
        // stream's bytes from the file.
        if (end != std::string_view::npos && body.substr(end, 6) == "stream") entry.streamKeyword = at + 3 + end;
        entry.body = body.substr(0, end);
        // A later definition (an incremental update) replaces an earlier one.
        pObjects[number] = entry;
    }
}

void PdfObjects::indexObjectStreams() {
    // The numbers are collected first because the loop below adds objects to pObjects, which must
    // not happen while it is being walked.
    std::vector<long> streams;
    for (const auto& [number, entry] : pObjects) {
        if (entry.streamKeyword != std::string_view::npos && nameValue(entry.body, "/Type") == "ObjStm") {
            streams.push_back(number);
        }
    }
    std::size_t bytesLeft = cPdfObjectStreamBytesLimit;
    std::size_t opened = 0;
    for (long streamNumber : streams) {
        // Both the number of streams and their total inflated size are bounded; a stream that is
        // skipped below still counts as opened.
        if (opened++ == cPdfObjectStreamLimit || bytesLeft == 0) break;
        const Entry& container = pObjects.at(streamNumber);
        long count = integerAt(container.body, valueOf(container.body, "/N"));
        long first = integerAt(container.body, valueOf(container.body, "/First"));
        if (count <= 0 || first < 0) continue;
        auto data = dataAt(container, bytesLeft);
        if (!data) continue;
        // Cannot go below zero, as dataAt() returns no more than the limit it was given.
        bytesLeft -= data->size();
        // The views in pTexts and in the entries point into this stored text, so it must stay in
        // place while further streams are added.
        const std::string& text = pObjectStreamData.emplace_back(data->begin(), data->end());
        const std::string_view view(text);
        pTexts.push_back(view);
        if (static_cast<std::size_t>(first) >= view.size()) continue;
        // The header: pairs of object number and offset from /First, as
        // many as /N says and the header holds.
        const std::string_view header = view.substr(0, static_cast<std::size_t>(first));
        const std::string_view objects = view.substr(static_cast<std::size_t>(first));
        std::vector<std::pair<long, std::size_t>> members;
        std::size_t p = 0;
        for (long i = 0; i < count; ++i) {
            p = skipSpace(header, p);
            long number = integerAt(header, p, &p);
            p = skipSpace(header, p);
            long offset = integerAt(header, p, &p);
            // A bad pair ends the header, but the members read before it are kept.
            if (number < 0 || offset < 0 || static_cast<std::size_t>(offset) > objects.size()) break;
            members.emplace_back(number, static_cast<std::size_t>(offset));
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::size_t begin = members[i].second;
            // A member ends where the next one begins, and the last at the end of the data. Should
            // the offsets run backwards, say 45 and then 20, the maximum makes the member empty
            // instead of letting the subtraction wrap around.
            std::size_t end = i + 1 < members.size() ? std::max(begin, members[i + 1].second) : objects.size();
            // An object of the file itself stands beside the stream in an
            // older writer's update: the file's own wins.
            pObjects.try_emplace(members[i].first, Entry{objects.substr(begin, std::min(end - begin, cPdfObjectWindow))});
        }
    }
}

std::optional<std::string_view> PdfObjects::object(long number) const {
    auto found = pObjects.find(number);
    if (found == pObjects.end()) return std::nullopt;
    return found->second.body;
}

// Follows one reference only: if the object found is itself a reference, that is returned as text.
// A direct value comes back with everything after it, so callers must find its end themselves. An
// unknown object gives an empty view.
std::string_view PdfObjects::resolve(std::string_view text) const {
    std::size_t at = skipSpace(text, 0);
    long number = referenceAt(text, at);
    if (number < 0) return text.substr(std::min(at, text.size()));
    return object(number).value_or(std::string_view());
}

std::optional<std::vector<std::uint8_t>> PdfObjects::streamData(long number, std::size_t limit) const {
    auto found = pObjects.find(number);
    if (found == pObjects.end()) return std::nullopt;
    return dataAt(found->second, limit);
}

// Finds where the stream's bytes start and how many there are, then copies or inflates them.
// Anything but no filter or a single FlateDecode gives none, so callers never get bytes that are
// still encoded by a filter named here.
std::optional<std::vector<std::uint8_t>> PdfObjects::dataAt(const Entry& entry, std::size_t limit) const {
    if (entry.streamKeyword == std::string_view::npos) return std::nullopt;
    std::size_t start = entry.streamKeyword + 6;
    // The line end after "stream" is not part of the data; left in, it would spoil the zlib
    // header.
    if (pFile.substr(start, 2) == "\r\n") {
        start += 2;
    } else if (pFile.substr(start, 1) == "\n") {
        start += 1;
    }
    if (start > pFile.size()) return std::nullopt;
    // The stored length when it is a plain number that fits in the file,
    // else up to the next "endstream".
    std::size_t length = std::string_view::npos;
    std::size_t lengthAt = valueOf(entry.body, "/Length");
    if (lengthAt != std::string_view::npos) {
        // The length may be a reference such as "8 0 R", in which case its value is the body of
        // object 8.
        std::string_view value = resolve(entry.body.substr(lengthAt));
        long stored = integerAt(value, skipSpace(value, 0));
        // Comparing with what is left after `start` avoids adding an arbitrary stored number to a
        // position, which could overflow.
        if (stored >= 0 && static_cast<std::size_t>(stored) <= pFile.size() - start) {
            length = static_cast<std::size_t>(stored);
        }
    }
    if (length == std::string_view::npos) {
        // The first "endstream" at or after the start. A line end before that word is counted into
        // the length.
        auto end = std::lower_bound(pEndstreams.begin(), pEndstreams.end(), start);
        if (end == pEndstreams.end()) return std::nullopt;
        length = *end - start;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pFile.data() + start);
    std::size_t filterAt = valueOf(entry.body, "/Filter");
    if (filterAt == std::string_view::npos) {
        if (length > limit) return std::nullopt;
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }
    std::string_view filter = entry.body.substr(filterAt);
    // Steps into an array, so that "[ /FlateDecode ]" is read like the plain name.
    if (!filter.empty() && filter[0] == '[') filter = filter.substr(skipSpace(filter, 1));
    if (nameAt(filter, 0) != "FlateDecode") return std::nullopt;
    // A second filter in the array, or a predictor, would leave the
    // inflated bytes still encoded.
    std::size_t close = filter.find(']');
    // The search begins after the slash of the first name, so a slash found before the bracket
    // belongs to a further filter.
    if (entry.body.substr(filterAt, 1) == "[" && close != std::string_view::npos &&
        filter.substr(0, close).find('/', 1) != std::string_view::npos) {
        return std::nullopt;
    }
    if (valueOf(entry.body, "/Predictor") != std::string_view::npos) return std::nullopt;
    return pdfInflate(bytes, length, limit);
}

}  // namespace formats
