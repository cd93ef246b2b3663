// The caller line from the current call stack.
#include "Toolkit/NSThread+NYXAdditions.hpp"

#include <cstdlib>
#include <execinfo.h>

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
    void* frames[8];
    int count = backtrace(frames, 8);
    std::vector<ns::String> symbols;
    if (char** lines = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) symbols.emplace_back(lines[i]);
        std::free(lines);
    }
    // Frame 0 is this function, so the asker's caller is at index 2.
    return callerFromSymbols(symbols);
}

}  // namespace NSThread_NYXAdditions
