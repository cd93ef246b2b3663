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

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <string>

namespace ns {

// Every libxml2 function its readers call.
#define VELMORA_XML_FUNCTIONS(F)                                                                                     \
    F(xmlReaderForMemory) F(xmlFreeTextReader) F(xmlTextReaderSetStructuredErrorHandler) F(xmlTextReaderRead)        \
    F(xmlTextReaderNext) F(xmlTextReaderNodeType) F(xmlTextReaderDepth) F(xmlTextReaderIsEmptyElement)               \
    F(xmlTextReaderConstLocalName) F(xmlTextReaderConstNamespaceUri) F(xmlTextReaderConstValue)                      \
    F(xmlTextReaderGetAttributeNs) F(htmlCreateMemoryParserCtxt) F(htmlCtxtUseOptions) F(htmlParseDocument)          \
    F(htmlFreeParserCtxt) F(xmlSwitchEncoding) F(xmlStopParser) F(htmlReadMemory) F(xmlFreeDoc) F(xmlNodeGetContent)

struct XmlLibrary {
    static constexpr const char* soname = "libxml2.so.2";
    // libxml2 brings its own ICU and C++ runtime, of whose functions a
    // reader calls a few: binding all their calls at the open cost a
    // WebDAV command more than reading its answer (as with libcurl).
    static constexpr SharedLibrary::Binding binding = SharedLibrary::Binding::OnFirstCall;

    VELMORA_LIBRARY_FUNCTIONS(VELMORA_XML_FUNCTIONS)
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
