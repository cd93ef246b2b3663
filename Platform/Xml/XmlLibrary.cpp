// Fills the table of libxml2 functions from the versioned soname, which the
// runtime package installs.
#include "Platform/Xml/XmlLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

namespace ns {

bool XmlLibrary::bind(const SharedLibrary& library, std::string& error) {
    void (*initParser)() = nullptr;
    const bool complete =
        library.bind(initParser, "xmlInitParser", error) && library.bind(xmlReaderForMemory, "xmlReaderForMemory", error) &&
        library.bind(xmlFreeTextReader, "xmlFreeTextReader", error) &&
        library.bind(xmlTextReaderSetStructuredErrorHandler, "xmlTextReaderSetStructuredErrorHandler", error) &&
        library.bind(xmlTextReaderRead, "xmlTextReaderRead", error) && library.bind(xmlTextReaderNext, "xmlTextReaderNext", error) &&
        library.bind(xmlTextReaderNodeType, "xmlTextReaderNodeType", error) &&
        library.bind(xmlTextReaderDepth, "xmlTextReaderDepth", error) &&
        library.bind(xmlTextReaderIsEmptyElement, "xmlTextReaderIsEmptyElement", error) &&
        library.bind(xmlTextReaderConstLocalName, "xmlTextReaderConstLocalName", error) &&
        library.bind(xmlTextReaderConstNamespaceUri, "xmlTextReaderConstNamespaceUri", error) &&
        library.bind(xmlTextReaderConstValue, "xmlTextReaderConstValue", error) &&
        library.bind(xmlTextReaderGetAttributeNs, "xmlTextReaderGetAttributeNs", error) &&
        library.bind(htmlCreateMemoryParserCtxt, "htmlCreateMemoryParserCtxt", error) &&
        library.bind(htmlCtxtUseOptions, "htmlCtxtUseOptions", error) &&
        library.bind(htmlParseDocument, "htmlParseDocument", error) &&
        library.bind(htmlFreeParserCtxt, "htmlFreeParserCtxt", error) &&
        library.bind(xmlSwitchEncoding, "xmlSwitchEncoding", error) && library.bind(xmlStopParser, "xmlStopParser", error) &&
        library.bind(htmlReadMemory, "htmlReadMemory", error) && library.bind(xmlFreeDoc, "xmlFreeDoc", error) &&
        library.bind(xmlNodeGetContent, "xmlNodeGetContent", error) &&
        library.bind(freeFunction, "xmlFree", error);
    // The parser's global tables are set up once, before any thread parses
    // (libxml2 asks for that of a threaded program).
    if (complete) initParser();
    return complete;
}

const XmlLibrary* xmlLibrary(std::string& error) { return libraryFunctions<XmlLibrary>(error); }

}  // namespace ns
