// Guarded memory, for the tests that whatever an index's storage holds its
// lookups read only inside the storage and x (index_test.cpp and
// key_types_test.cpp).
#ifndef QUORVEL_GUARDED_MEMORY_H
#define QUORVEL_GUARDED_MEMORY_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

// Memory with a page that traps every access on both sides: a block of
// `bytes` placed against the guard after it (or the guard before it).
class Guarded {
  public:
    Guarded(std::size_t bytes, bool against_end) : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        inner_ = (bytes + page_ - 1) / page_ * page_;
        if (inner_ == 0)
            inner_ = page_;
        total_ = inner_ + 2 * page_;
        base_ = static_cast<unsigned char *>(
            mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + page_ + inner_, page_, PROT_NONE);
        data_ = against_end ? base_ + page_ + inner_ - bytes : base_ + page_;
    }
    ~Guarded() { munmap(base_, total_); }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    unsigned char *data() const { return data_; }

  private:
    std::size_t page_, inner_ = 0, total_ = 0;
    unsigned char *base_ = nullptr, *data_ = nullptr;
};

#endif
