// A staging place beside a target: a uniquely named hidden folder in the
// target's folder where a new item is written in full before it takes the
// target's place in one step. The folder is removed when the staging ends.
#pragma once

#include "Platform/Foundation/Values/Error.hpp"

namespace svc {

class TemporaryItem {
public:
    // Makes the staging folder beside `target`; isValid() is NO and `error`
    // is set when it cannot be made.
    TemporaryItem(const ns::String& target, ns::ErrorPtr* error);
    ~TemporaryItem();
    TemporaryItem(const TemporaryItem&) = delete;
    TemporaryItem& operator=(const TemporaryItem&) = delete;

    bool isValid() const { return !folder_.isEmpty(); }
    // Where to write the new item (inside the staging folder, under the target's name).
    const ns::String& itemPath() const { return item_; }
    // Puts the written item in the target's place; when that fails the
    // target is left as it was.
    bool moveOnto(const ns::String& target, ns::ErrorPtr* error);

private:
    ns::String folder_;
    ns::String item_;
};

}  // namespace svc
