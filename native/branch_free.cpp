// The searches' inner loops, compiled on their own so that
// tools/check-branch-free.sh can read the code each compiler makes of them:
// a compare of a value with an element must pick the next index without a
// jump (a conditional move, or a mask), whatever the compiler; only the
// test for a NaN may jump, and numbers never take it.
#include <quorvel/index.h>

#include <cstdint>

using Tree = quorvel::detail::index::Nodes;
using Shape32 = quorvel::detail::index::Shape<int>;

template int quorvel::detail::climb_free<const double *, int>(const double *, int, int, double,
                                                              bool);
template std::int64_t quorvel::detail::climb_free<const double *, std::int64_t>(
    const double *, std::int64_t, std::int64_t, double, bool);
template bool quorvel::detail::search_group<16, false, const double *, int, int>(
    const double *, int, double, const double *, int *);
template bool quorvel::detail::search_group<32, true, const double *, std::int64_t, double>(
    const double *, std::int64_t, double, const double *, double *);
template void quorvel::detail::index::descend<Tree, const double *, int, int>(
    const Tree &, const Shape32 &, const double *, int, double, double, const double *,
    std::size_t, int *);
