// The units of tools/check-mixed-flags.sh, each unit.cpp built with the
// flags that the script gives its name: UNIT(name, built with -ffast-math).
UNIT(plain, false)
UNIT(sse42, false)
UNIT(avx2, false)
UNIT(native, false)
UNIT(fast_math, true)
