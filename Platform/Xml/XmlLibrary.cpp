// Fills the table of libxml2 functions from the versioned soname, which the
// runtime package installs.
#include "Platform/Xml/XmlLibrary.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

namespace ns {

bool XmlLibrary::bind(const SharedLibrary& library, std::string& error) {
    void (*initParser)() = nullptr;
    const bool complete = library.bind(initParser, "xmlInitParser", error) && bindFunctions(library, error) &&
                          library.bind(freeFunction, "xmlFree", error);
    // The parser's global tables are set up once, before any thread parses
    // (libxml2 asks for that of a threaded program).
    if (complete) initParser();
    return complete;
}

const XmlLibrary* xmlLibrary(std::string& error) { return libraryFunctions<XmlLibrary>(error); }

}  // namespace ns
