// The caller line from the current call stack.
#include "Toolkit/Additions/NSThread+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Thread.hpp"

namespace NSThread_NYXAdditions {

ns::String callerFromSymbols(const std::vector<ns::String>& symbols) {
    if (symbols.size() < 3) return u"n/a";
    ns::String line = symbols[2];
    line = line.length() > 4 ? line.substringFromIndex(4) : ns::String();
    while (line.containsString(u"   ")) {
        line = line.stringByReplacingOccurrencesOfString_withString(u"   ", u"  ");
    }
    return line.stringByReplacingOccurrencesOfString_withString(u"  ", u": ");
}

ns::String getCaller() {
    // Frame 0 is the platform's, frame 1 this function; without the
    // platform's frame the asker's caller is at index 2.
    std::vector<ns::String> symbols = ns::Thread::callStackSymbols(9);
    if (!symbols.empty()) symbols.erase(symbols.begin());
    return callerFromSymbols(symbols);
}

}  // namespace NSThread_NYXAdditions
