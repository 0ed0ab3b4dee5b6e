// Must not compile: a value that is not a number, and keys of a type
// outside the six the header searches. CMakeLists.txt compiles one case at a time, naming the keys'
// type, the value's and the question, so that each case must stop at the
// header's assertion, with its message, and not at a failed overload.
#include <quorvel/last_not_greater.h>

#include <cstddef>
#include <cstdint>

int refused(const QUORVEL_KEY *x, int n, QUORVEL_VALUE y)
{
    return quorvel::QUORVEL_QUESTION(x, n, y);
}
