// The caller line from the current call stack.
#include "Toolkit/Additions/NSThread+NYXAdditions.hpp"

#include "Platform/Foundation/Values/Thread.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace NSThread_NYXAdditions {

namespace {

// The symbol as C++ source spells it; a C name or an unknown one stays as it is.
std::string demangled(const std::string& symbol) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : symbol;
}

// glibc writes "module(symbol+0xoffset) [0xaddress]", or "module(+0xoffset)
// [0xaddress]" when the frame's function has no exported name.
std::optional<ns::String> callerFromGlibcLine(const std::string& line) {
    const size_t open = line.find('(');
    const size_t close = line.find(") [", open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos || open == 0) return std::nullopt;
    std::string module = line.substr(0, open);
    if (const size_t slash = module.rfind('/'); slash != std::string::npos) module.erase(0, slash + 1);
    const std::string inside = line.substr(open + 1, close - open - 1);
    const size_t plus = inside.rfind('+');
    const std::string symbol = plus == std::string::npos ? inside : inside.substr(0, plus);
    const std::string offset = plus == std::string::npos ? std::string() : inside.substr(plus + 1);
    std::string caller = module + ": ";
    if (symbol.empty()) caller += offset.empty() ? std::string("?") : "+" + offset;
    else caller += demangled(symbol) + (offset.empty() ? std::string() : " + " + offset);
    return ns::String(caller);
}

}  // namespace

ns::String callerFromSymbols(const std::vector<ns::String>& symbols) {
    if (symbols.size() < 3) return u"n/a";
    if (auto caller = callerFromGlibcLine(symbols[2].UTF8String())) return *caller;
    // Any other form: the columns of a numbered symbol line, joined by ": ".
    ns::String line = symbols[2];
    line = line.length() > 4 ? line.substringFromIndex(4) : ns::String();
    while (line.containsString(u"   ")) {
        line = line.stringByReplacingOccurrencesOfString_withString(u"   ", u"  ");
    }
    return line.stringByReplacingOccurrencesOfString_withString(u"  ", u": ");
}

ns::String getCaller() {
    // Frame 0 is the platform's, frame 1 this function, and the asker's
    // caller two below it. A sanitizer's unwinder can drop the platform's
    // frame, so this function's frame is found by its name where the stack
    // names it, and counted otherwise.
    std::vector<ns::String> symbols = ns::Thread::callStackSymbols(10);
    size_t self = 1;
    for (size_t i = 0; i < symbols.size() && i < 4; ++i) {
        if (symbols[i].containsString(u"NSThread_NYXAdditions9getCallerEv")) {
            self = i;
            break;
        }
    }
    symbols.erase(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(std::min(self, symbols.size())));
    return callerFromSymbols(symbols);
}

}  // namespace NSThread_NYXAdditions
