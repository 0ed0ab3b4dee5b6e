// Must not compile: the search spreads the top bit of an index of at most
// 64 bits, so a wider one (GCC's and Clang's __int128) is refused, with a
// message, rather than searched past the end of the vector.
#include <quorvel/last_not_greater.h>

__int128 search_with_a_wide_index(const double *x)
{
    return quorvel::last_not_greater(x, static_cast<__int128>(10), 1.0);
}
