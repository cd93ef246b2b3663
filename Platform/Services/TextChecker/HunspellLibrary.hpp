// hunspell as this program loads it: its functions through its C interface,
// taken from the library when the first dictionary opens (a text command or
// a conversion never loads it), and its handles made and destroyed one at a
// time.
#pragma once

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <hunspell.h>

#include <string>

namespace svc {

#define VELMORA_HUNSPELL_FUNCTIONS(F)                                                                         \
    F(Hunspell_create) F(Hunspell_destroy) F(Hunspell_get_dic_encoding) F(Hunspell_spell) F(Hunspell_suggest) \
    F(Hunspell_free_list) F(Hunspell_add) F(Hunspell_remove)

struct HunspellLibrary {
    static constexpr const char* soname = "libhunspell-1.7.so.0";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_HUNSPELL_FUNCTIONS)
};

const HunspellLibrary& hunspell();

// hunspell counts the users of a table it shares between its handles without
// a lock: these two take one.
Hunhandle* createHunspellHandle(const std::string& aff, const std::string& dic);
void destroyHunspellHandle(Hunhandle* handle);

}  // namespace svc
