// The searches' inner loops, compiled on their own so that
// tools/check-branch-free.sh can read the code each compiler makes of them:
// a compare of a value with an element must pick the next index without a
// jump (a conditional move, or a mask), whatever the compiler; only the
// test for a NaN may jump, and numbers never take it. Both questions, both
// floating key types and the four integer ones.
#include <quorvel/index.h>

#include <cstdint>

using Tree = quorvel::detail::index::Nodes<quorvel::detail::index::build_tier>;
using Le = quorvel::detail::not_greater;
using Lt = quorvel::detail::less;
template <int keys>
using Shape32 = quorvel::detail::index::Shape<int, keys>;

template int quorvel::detail::climb_free<Le, double, const double *, int>(const double *, int,
                                                                          int, double, bool);
template std::int64_t quorvel::detail::climb_free<Le, double, const double *, std::int64_t>(
    const double *, std::int64_t, std::int64_t, double, bool);
template int quorvel::detail::climb_free<Lt, double, const double *, int>(const double *, int,
                                                                          int, double, bool);
template int quorvel::detail::climb_free<Le, float, const float *, int>(const float *, int, int,
                                                                        float, bool);
template bool quorvel::detail::search_group<Le, 16, false, double, const double *, int, int>(
    const double *, int, double, const double *, int *);
template bool
quorvel::detail::search_group<Le, 32, true, double, const double *, std::int64_t, double>(
    const double *, std::int64_t, double, const double *, double *);
template bool quorvel::detail::search_group<Lt, 16, false, float, const float *, int, int>(
    const float *, int, float, const float *, int *);
template void quorvel::detail::index::descend<Le, std::uint32_t, double, Tree, const double *, int, 8, int>(
    const Tree &, const Shape32<8> &, const double *, int, double, const double *,
    std::size_t, int *);
template void quorvel::detail::index::descend<Lt, std::uint32_t, float, Tree, const float *, int, 16, int>(
    const Tree &, const Shape32<16> &, const float *, int, float, const float *,
    std::size_t, int *);
template std::int64_t
quorvel::detail::climb_free<Le, std::int32_t, const std::int32_t *, std::int64_t>(
    const std::int32_t *, std::int64_t, std::int64_t, std::int32_t, bool);
template int quorvel::detail::climb_free<Lt, std::uint32_t, const std::uint32_t *, int>(
    const std::uint32_t *, int, int, std::uint32_t, bool);
template int quorvel::detail::climb_free<Le, std::int64_t, const std::int64_t *, int>(
    const std::int64_t *, int, int, std::int64_t, bool);
template std::int64_t
quorvel::detail::climb_free<Lt, std::uint64_t, const std::uint64_t *, std::int64_t>(
    const std::uint64_t *, std::int64_t, std::int64_t, std::uint64_t, bool);
template bool
quorvel::detail::search_group<Lt, 32, true, std::uint32_t, const std::uint32_t *, int, int>(
    const std::uint32_t *, int, std::uint32_t, const std::uint32_t *, int *);
template bool
quorvel::detail::search_group<Le, 16, true, std::int32_t, const std::int32_t *, std::int64_t,
                              int>(const std::int32_t *, std::int64_t, std::int32_t,
                                   const std::int32_t *, int *);
template bool
quorvel::detail::search_group<Le, 16, true, std::int64_t, const std::int64_t *, int, double>(
    const std::int64_t *, int, std::int64_t, const std::int64_t *, double *);
