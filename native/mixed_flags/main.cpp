// The program of tools/check-mixed-flags.sh: calls each unit that
// units.h lists (those given on the command line, or all), prints each
// digest, and has every unit read the index that each other one built.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Each inclusion of units.h expands the list through the current UNIT, here into declarations and
// in main into table rows. The names must match those unit.cpp pastes from QUORVEL_UNIT.
#define UNIT(name, finite)                                                                 \
    extern "C" std::uint64_t name##_digest(int nan_data);                                  \
    extern "C" std::size_t name##_build(int type, unsigned char *storage, std::size_t bytes); \
    extern "C" std::uint64_t name##_read(int type, const unsigned char *storage, std::size_t bytes);
#include "units.h"
#undef UNIT

struct Unit {
    const char *name;
    bool finite; // built with -ffast-math: finite data only
    std::uint64_t (*digest)(int);
    // Type 0 builds over double keys, any other over int64. Returns bytes on success, 0 on
    // failure.
    std::size_t (*build)(int, unsigned char *, std::size_t);
    std::uint64_t (*read)(int, const unsigned char *, std::size_t);
};

int main(int argc, char **argv)
{
    std::vector<Unit> units;
#define UNIT(name, finite) units.push_back(Unit{#name, finite, name##_digest, name##_build, name##_read});
#include "units.h"
#undef UNIT
    std::vector<Unit> chosen;
    for (const Unit &u : units) {
        // With no arguments argc is 1 and every unit is chosen. A name given twice still chooses
        // its unit once.
        bool asked = argc == 1;
        for (int a = 1; a < argc; ++a)
            asked |= std::strcmp(argv[a], u.name) == 0;
        if (asked)
            chosen.push_back(u);
    }
    for (const Unit &u : chosen) {
        std::printf("%s finite data: %016llx\n", u.name, (unsigned long long)u.digest(0));
        if (!u.finite)
            std::printf("%s NaN data: %016llx\n", u.name, (unsigned long long)u.digest(1));
    }
    std::vector<unsigned char> storage(1 << 20);
    for (int type = 0; type < 2; ++type)
        for (const Unit &builder : chosen) {
            // Clears the previous builder's index, so that readers cannot pick up its leftovers.
            std::memset(storage.data(), 0, storage.size());
            if (builder.build(type, storage.data(), storage.size()) == 0) {
                std::printf("%s: build failed\n", builder.name);
                return 1;
            }
            // The builder reads its own index too: five units give 25 lines per type.
            for (const Unit &reader : chosen)
                std::printf("type %d, built by %s, read by %s: %016llx\n", type, builder.name,
                            reader.name,
                            (unsigned long long)reader.read(type, storage.data(), storage.size()));
        }
    // Digests are only printed, not compared, so 0 means that every build succeeded, not that the
    // units agree.
    return 0;
}
