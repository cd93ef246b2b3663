// Text extraction speed and peak memory on large generated documents, beside
// other command-line extractors when they are installed.
//
//   extraction_benchmark [--folder DIR]
//
// Makes a 20 MB DOCX and a 20 MB DOC in DIR (default /tmp/velmora-bench)
// unless they exist, then extracts each in a child process and prints MB/s
// and the child's peak resident memory. Files made elsewhere (say, the DOCX
// converted to DOC by a word processor) can be put in DIR under the same
// names: large.docx, large.doc.
#include "Formats/Extraction/TextParser.hpp"
#include "Formats/Tests/CompoundFileWriter.hpp"

#include <minizip/zip.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kTargetSize = 20u * 1024 * 1024;

// Words of pseudo-random letters: text that compresses about as badly as
// prose does.
class WordSource {
public:
    std::string next() {
        std::string word;
        int letters = 2 + static_cast<int>(step() % 9);
        for (int i = 0; i < letters; ++i) word.push_back(static_cast<char>('a' + step() % 26));
        return word;
    }

private:
    std::uint32_t step() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::uint32_t state_ = 12345;
};

void makeDocx(const fs::path& path) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) return;
    auto add = [&](const char* name, const std::string& bytes) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(archive);
    };
    // A complete minimal package, so that other readers accept it too.
    const std::string wordNamespace = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    add("[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>");
    add("_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>");
    add("word/settings.xml", "<w:settings " + wordNamespace + "/>");
    add("word/styles.xml", "<w:styles " + wordNamespace + "/>");
    zip_fileinfo info{};
    zipOpenNewFileInZip64(archive, "word/document.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 1);
    WordSource words;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + wordNamespace + "><w:body>";
    while (fs::file_size(path) < kTargetSize) {
        xml += "<w:p><w:r><w:t xml:space=\"preserve\">";
        for (int i = 0; i < 60; ++i) xml += words.next() + (i % 17 == 0 ? " &lt;&amp;&gt; " : " ");
        xml += "</w:t></w:r></w:p>";
        if (xml.size() > (1 << 20)) {
            zipWriteInFileInZip(archive, xml.data(), static_cast<unsigned>(xml.size()));
            xml.clear();
        }
    }
    xml += "</w:body></w:document>";
    zipWriteInFileInZip(archive, xml.data(), static_cast<unsigned>(xml.size()));
    zipCloseFileInZip(archive);
    zipClose(archive, nullptr);
}

void makeDoc(const fs::path& path) {
    formats::testing::WordDocumentLayout layout;
    WordSource words;
    for (int p = 0; p < 20; ++p) {
        std::u16string text;
        while (text.size() < kTargetSize / 20 - 600) {
            for (char c : words.next()) text.push_back(static_cast<char16_t>(c));
            text.push_back(p % 3 == 0 ? 0x93 : u' ');  // a curly quote now and then
        }
        text.push_back(u'\r');
        layout.paragraphs.push_back({text, p % 4 == 1, 0});
    }
    auto bytes = formats::testing::buildWordDocument(layout);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string findTool(const char* name) {
    const char* pathVariable = std::getenv("PATH");
    std::string paths = pathVariable ? pathVariable : "";
    std::size_t start = 0;
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        fs::path candidate = fs::path(paths.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// Runs the command with its output discarded; prints throughput and peak
// memory of the child.
void measure(const std::string& label, const fs::path& file, std::vector<std::string> command) {
    std::vector<char*> argv;
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (std::FILE* devNull = std::fopen("/dev/null", "w")) {
            dup2(fileno(devNull), STDOUT_FILENO);
            dup2(fileno(devNull), STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double megabytes = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    std::printf("%-28s %-12s %7.1f MB  %7.2f s  %8.1f MB/s  peak %7.1f MB%s\n", label.c_str(),
                file.filename().c_str(), megabytes, seconds, megabytes / seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--extract") == 0) {
        formats::TextParser parser;
        auto result = parser.extractTextOfFile(ns::String(argv[2]));
        std::printf("%ld characters\n", static_cast<long>(result.text.length()));
        return result.error ? 1 : 0;
    }
    fs::path folder = argc == 3 && std::strcmp(argv[1], "--folder") == 0 ? fs::path(argv[2]) : "/tmp/velmora-bench";
    fs::create_directories(folder);
    fs::path docx = folder / "large.docx";
    fs::path doc = folder / "large.doc";
    // Made in a child, so the measuring parent stays small: a forked
    // child's peak memory starts from its parent's.
    if (pid_t maker = fork(); maker == 0) {
        if (!fs::exists(docx)) makeDocx(docx);
        if (!fs::exists(doc)) makeDoc(doc);
        _exit(0);
    } else {
        waitpid(maker, nullptr, 0);
    }

    std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const fs::path& file : {docx, doc}) measure("velmora extract", file, {self, "--extract", file.string()});
    if (std::string pandoc = findTool("pandoc"); !pandoc.empty()) {
        measure("pandoc -t plain", docx, {pandoc, "-t", "plain", docx.string()});
    }
    if (std::string antiword = findTool("antiword"); !antiword.empty()) {
        measure("antiword", doc, {antiword, doc.string()});
    }
    return 0;
}
