// Fills the table of libxml2 functions from the versioned soname, which the
// runtime package installs.
#include "Platform/Xml/XmlLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

namespace ns {

namespace {

constexpr const char* cXmlSoname = "libxml2.so.2";

struct Loaded {
    XmlLibrary functions;
    std::string error;
};

}  // namespace

const XmlLibrary* xmlLibrary(std::string& error) {
    static const Loaded once = [] {
        Loaded loaded;
        XmlLibrary& f = loaded.functions;
        const SharedLibrary& library = SharedLibrary::named(cXmlSoname);
        std::string& e = loaded.error;
        void (*initParser)() = nullptr;
        const bool complete =
            library.bind(initParser, "xmlInitParser", e) && library.bind(f.xmlReaderForMemory, "xmlReaderForMemory", e) &&
            library.bind(f.xmlFreeTextReader, "xmlFreeTextReader", e) &&
            library.bind(f.xmlTextReaderSetStructuredErrorHandler, "xmlTextReaderSetStructuredErrorHandler", e) &&
            library.bind(f.xmlTextReaderRead, "xmlTextReaderRead", e) && library.bind(f.xmlTextReaderNext, "xmlTextReaderNext", e) &&
            library.bind(f.xmlTextReaderNodeType, "xmlTextReaderNodeType", e) &&
            library.bind(f.xmlTextReaderDepth, "xmlTextReaderDepth", e) &&
            library.bind(f.xmlTextReaderIsEmptyElement, "xmlTextReaderIsEmptyElement", e) &&
            library.bind(f.xmlTextReaderConstLocalName, "xmlTextReaderConstLocalName", e) &&
            library.bind(f.xmlTextReaderConstNamespaceUri, "xmlTextReaderConstNamespaceUri", e) &&
            library.bind(f.xmlTextReaderConstValue, "xmlTextReaderConstValue", e) &&
            library.bind(f.xmlTextReaderGetAttributeNs, "xmlTextReaderGetAttributeNs", e) &&
            library.bind(f.htmlCreateMemoryParserCtxt, "htmlCreateMemoryParserCtxt", e) &&
            library.bind(f.htmlCtxtUseOptions, "htmlCtxtUseOptions", e) &&
            library.bind(f.htmlParseDocument, "htmlParseDocument", e) &&
            library.bind(f.htmlFreeParserCtxt, "htmlFreeParserCtxt", e) &&
            library.bind(f.xmlSwitchEncoding, "xmlSwitchEncoding", e) && library.bind(f.xmlStopParser, "xmlStopParser", e) &&
            library.bind(f.htmlReadMemory, "htmlReadMemory", e) && library.bind(f.xmlFreeDoc, "xmlFreeDoc", e) &&
            library.bind(f.xmlNodeGetContent, "xmlNodeGetContent", e) &&
            library.bind(f.freeFunction, "xmlFree", e);
        // The parser's global tables are set up once, before any thread
        // parses (libxml2 asks for that of a threaded program).
        if (complete) initParser();
        return loaded;
    }();
    if (!once.error.empty()) {
        error = once.error;
        return nullptr;
    }
    return &once.functions;
}

}  // namespace ns
