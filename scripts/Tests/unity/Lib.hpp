/*
 * Holds names that sources reach by alias, directive, qualification or from inside lib.
 */
#pragma once
namespace lib {
struct Reader {
    int value = 2;
};
// Inline lets several sources include this definition without clashing at link time; twice(5)
// gives 10.
inline int twice(int value) { return 2 * value; }
}  // namespace lib
