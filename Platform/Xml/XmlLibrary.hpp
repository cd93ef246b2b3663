// The functions of libxml2 that the HTML import, the ODT reader, the WebDAV
// answers and the web view's pages call, taken from the library on first use
// instead of linked: a program that reads none of these (a text search, a
// DOC conversion, a transfer) never loads or relocates libxml2. The members
// carry the library's own names, so a call reads as before:
//   const ns::XmlLibrary* xml = ns::xmlLibrary(error);
//   if (!xml) return fail(error);
//   xml->xmlTextReaderRead(reader);
// xmlFree is a variable of the library, hence freeMemory().
#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <string>

namespace ns {

class SharedLibrary;

struct XmlLibrary {
    static constexpr const char* soname = "libxml2.so.2";

    decltype(&::xmlReaderForMemory) xmlReaderForMemory = nullptr;
    decltype(&::xmlFreeTextReader) xmlFreeTextReader = nullptr;
    decltype(&::xmlTextReaderSetStructuredErrorHandler) xmlTextReaderSetStructuredErrorHandler = nullptr;
    decltype(&::xmlTextReaderRead) xmlTextReaderRead = nullptr;
    decltype(&::xmlTextReaderNext) xmlTextReaderNext = nullptr;
    decltype(&::xmlTextReaderNodeType) xmlTextReaderNodeType = nullptr;
    decltype(&::xmlTextReaderDepth) xmlTextReaderDepth = nullptr;
    decltype(&::xmlTextReaderIsEmptyElement) xmlTextReaderIsEmptyElement = nullptr;
    decltype(&::xmlTextReaderConstLocalName) xmlTextReaderConstLocalName = nullptr;
    decltype(&::xmlTextReaderConstNamespaceUri) xmlTextReaderConstNamespaceUri = nullptr;
    decltype(&::xmlTextReaderConstValue) xmlTextReaderConstValue = nullptr;
    decltype(&::xmlTextReaderGetAttributeNs) xmlTextReaderGetAttributeNs = nullptr;
    decltype(&::htmlCreateMemoryParserCtxt) htmlCreateMemoryParserCtxt = nullptr;
    decltype(&::htmlCtxtUseOptions) htmlCtxtUseOptions = nullptr;
    decltype(&::htmlParseDocument) htmlParseDocument = nullptr;
    decltype(&::htmlFreeParserCtxt) htmlFreeParserCtxt = nullptr;
    decltype(&::xmlSwitchEncoding) xmlSwitchEncoding = nullptr;
    decltype(&::xmlStopParser) xmlStopParser = nullptr;
    decltype(&::htmlReadMemory) htmlReadMemory = nullptr;
    decltype(&::xmlFreeDoc) xmlFreeDoc = nullptr;
    decltype(&::xmlNodeGetContent) xmlNodeGetContent = nullptr;
    // The library's deallocator, which it keeps in a variable (xmlFree).
    xmlFreeFunc* freeFunction = nullptr;

    // Frees what the library allocated (an attribute's value).
    void freeMemory(void* memory) const { (*freeFunction)(memory); }

    // Fills the members and initialises the parser (see libraryFunctions).
    bool bind(const SharedLibrary& library, std::string& error);
};

// Loaded and its parser initialised on the first call; thread-safe. Null,
// with `error` set to a sentence naming the library, when it cannot be
// loaded or lacks a function.
const XmlLibrary* xmlLibrary(std::string& error);

}  // namespace ns
