// The root of reference objects: a class name, a description for "%@", a
// per-object serial as hash (so logs are the same from run to run), identity
// equality unless a class defines value equality, and key-value access.
#pragma once

#include "Platform/Foundation/Values/Types.hpp"

#include <memory>

namespace ns {

class Id;
class String;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }  // the serial stays with the object
    virtual ~Object();

    // "NSError" for ns::Error, "UIView" for ui::View, the plain name for app classes.
    virtual String className() const;
    // "<ClassName: #serial>" unless a class says more.
    virtual String description() const;
    UInteger hash() const { return serial_; }
    virtual bool isEqual(const Object& other) const { return this == &other; }

    // Key-value access by name; the default raises NSUndefinedKeyException.
    virtual Id valueForKey(const String& key) const;
    virtual void setValue_forKey(const Id& value, const String& key);

private:
    UInteger serial_;
};

using ObjectPtr = std::shared_ptr<Object>;

// Maps a C++ type name to the platform's class name: "ns::Error" -> "NSError",
// "ui::View" -> "UIView", "cd::ManagedObject" -> "NSManagedObject", "VLNPage" -> "VLNPage".
String platformClassName(const char* mangledTypeName);

}  // namespace ns
