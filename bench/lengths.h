// Lengths as the benchmarks print and take them: 2^k, 2^k + 2^k/3 and
// 3 * 2^(k-1) by name, any other as its number.
#ifndef QUORVEL_BENCH_LENGTHS_H
#define QUORVEL_BENCH_LENGTHS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// From 1024 on, 2^k as "2^k", 2^k + 2^k/3 as "2^k+1/3" and 3 * 2^(k-1) as
// "1.5*2^k"; anything else as the number.
inline std::string label(long long n)
{
    for (int k = 10; k < 62; ++k) {
        const long long p = 1LL << k;
        if (n == p)
            return "2^" + std::to_string(k);
        if (n == p + p / 3)
            return "2^" + std::to_string(k) + "+1/3";
        if (n == 3 * (p / 2))
            return "1.5*2^" + std::to_string(k);
    }
    return std::to_string(n);
}

// A length as a flag gives it: a number, or a label as above (at any k);
// -1 for anything else, or outside smallest to 2^31 - 1.
inline long long parse_length(const std::string &s, long long smallest)
{
    long long n = -1;
    int k = 0, used = 0;
    const char *c = s.c_str();
    if (std::sscanf(c, "1.5*2^%d%n", &k, &used) == 1 && c[used] == '\0' && k >= 1 && k < 32)
        n = 3 * ((1LL << k) / 2);
    else if (std::sscanf(c, "2^%d+1/3%n", &k, &used) == 1 && c[used] == '\0' && k >= 0 && k < 32)
        n = (1LL << k) + (1LL << k) / 3;
    else if (std::sscanf(c, "2^%d%n", &k, &used) == 1 && c[used] == '\0' && k >= 0 && k < 32)
        n = 1LL << k;
    else if (!s.empty() && s.size() < 12 && std::strspn(c, "0123456789") == s.size())
        n = std::atoll(c);
    return n >= smallest && n <= std::numeric_limits<int>::max() ? n : -1;
}

#endif
