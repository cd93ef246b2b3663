// A character literal with a prefix (u'}') is no digit separator: read as
// one, its brace would end the function early and leave the local `value`
// looking like a name of the file's own, which Plain's member would meet.
#include "Lib.hpp"
int fromLiteral() {
    const char16_t brace = u'}';
    const char16_t letter = u'a';
    int value = brace == letter ? 1 : 2;
    return lib::twice(value);
}
