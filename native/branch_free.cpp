// The second phase of the search, compiled on its own so that
// tools/check-branch-free.sh can read the code each compiler makes of it:
// its compare of y with an element must pick the next index without a
// jump (a conditional move, or a mask), whatever the compiler.
#include <quorvel/last_not_greater.h>

#include <cstdint>

template int quorvel::detail::climb_free<const double *, int>(const double *, int, int, double,
                                                              bool);
template std::int64_t quorvel::detail::climb_free<const double *, std::int64_t>(
    const double *, std::int64_t, std::int64_t, double, bool);
