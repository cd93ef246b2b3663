// dlopen with RTLD_NOW unless the caller chose binding on first call (see
// Binding), so a library with unresolvable symbols fails here rather than at
// some later call, and RTLD_LOCAL, so its symbols never stand in for another
// library's.
#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include <map>
#include <memory>
#include <mutex>

namespace ns {

namespace {

std::mutex& librariesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: functions taken from the libraries may run until exit.
std::map<std::string, std::unique_ptr<SharedLibrary>>& libraries() {
    static auto* opened = new std::map<std::string, std::unique_ptr<SharedLibrary>>();
    return *opened;
}

// dlerror() is per thread and holds only the last failure; read it at once.
std::string lastLoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown reason";
}

}  // namespace

SharedLibrary::SharedLibrary(std::string name, Binding binding) : name_(std::move(name)) {
    handle_ = dlopen(name_.c_str(), (binding == Binding::AtOpen ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (!handle_) error_ = "cannot load " + name_ + ": " + lastLoaderError();
}

const SharedLibrary& SharedLibrary::named(const std::string& name, Binding binding) {
    std::lock_guard lock(librariesMutex());
    auto& opened = libraries()[name];
    if (!opened) opened.reset(new SharedLibrary(name, binding));
    return *opened;
}

const SharedLibrary& SharedLibrary::firstOf(const std::vector<std::string>& paths) {
    const SharedLibrary* failed = nullptr;
    for (const auto& path : paths) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        const SharedLibrary& library = named(path);
        if (library.isLoaded()) return library;
        if (!failed) failed = &library;
    }
    return failed ? *failed : named(paths.empty() ? std::string("(no path)") : paths.front());
}

void* SharedLibrary::symbol(const char* symbol, std::string& error) const {
    if (!handle_) {
        error = error_;
        return nullptr;
    }
    dlerror();  // per thread: clears an older failure so the text below is this one's
    void* address = dlsym(handle_, symbol);
    if (!address) error = name_ + " has no symbol " + symbol + " (" + lastLoaderError() + ")";
    return address;
}

void endForMissingLibrary(const std::string& error) {
    // What the command printed so far stays; nothing else runs, since other
    // threads may still be using what static destructors would free.
    std::fflush(stdout);
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    std::fflush(stderr);
    ::_exit(1);
}

}  // namespace ns
