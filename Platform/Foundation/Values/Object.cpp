/*
 * Gives reference objects their identity and default behaviour: each construction draws a serial
 * from one shared atomic counter, and that serial is the hash shown in descriptions and error
 * texts. Class names come from the runtime type, demangled and rewritten to the platform's
 * prefixes. Key-value access raises an exception here, so a class that supports keys has to
 * override it.
 */
#include "Platform/Foundation/Values/Object.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ns {

namespace {
std::atomic<UInteger> nextSerial{1};
}

Object::Object() : serial_(nextSerial.fetch_add(1)) {}
// A copy is a new object: it takes its own serial and does not join the source's shared ownership.
Object::Object(const Object&) : std::enable_shared_from_this<Object>(), serial_(nextSerial.fetch_add(1)) {}
Object::~Object() = default;

String platformClassName(const char* mangledTypeName) {
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter; when it fails, the mangled
    // name is used as it stands.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledTypeName, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangledTypeName;
    static const std::pair<const char*, const char*> prefixes[] = {
        {"ns::", "NS"}, {"ui::", "UI"}, {"cd::", "NS"}, {"wk::", "WK"}, {"sec::", "SEC"}, {"svc::", ""}};
    // At most one leading prefix is replaced; a name with none of them stays whole.
    for (auto [from, to] : prefixes) {
        std::string_view f(from);
        if (name.starts_with(f)) {
            name = std::string(to) + name.substr(f.size());
            break;
        }
    }
    return String(name);
}

String Object::className() const { return platformClassName(typeid(*this).name()); }

String Object::description() const { return stringWithFormat("<%@: #%lu>", className(), hash()); }

Id Object::valueForKey(const String& key) const {
    Exception::raise(NSUndefinedKeyException,
                     stringWithFormat("[<%@ #%lu> valueForUndefinedKey:]: this class is not key value coding-compliant "
                                      "for the key %@.",
                                      className(), hash(), key));
}

void Object::setValue_forKey(const Id&, const String& key) {
    Exception::raise(NSUndefinedKeyException,
                     stringWithFormat("[<%@ #%lu> setValue:forUndefinedKey:]: this class is not key value coding-compliant "
                                      "for the key %@.",
                                      className(), hash(), key));
}

}  // namespace ns
