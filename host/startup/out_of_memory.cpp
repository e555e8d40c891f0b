// The global allocation functions: a failed allocation ends the process at once, after one line on the
// standard error stream, instead of throwing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void allocation_failed(std::size_t size) {
    char line[80];
    // Formats into a fixed stack buffer, since allocating here would re-enter the failing
    // allocator; 80 bytes hold the text with any 64-bit size.
    const int length = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", size);
    // write is called directly, bypassing stdio buffering, and its result is ignored because the
    // process aborts next.
    if (length > 0) (void)!::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    std::abort();
}

void* allocate(std::size_t size) {
    // A zero-byte request still gets a non-null block, as operator new requires.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) allocation_failed(size);
    return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, which aligned_alloc expects; e.g. size 100 with
    // alignment 64 gives 128, and size 0 falls back to one alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
#ifdef _WIN32
    void* memory = _aligned_malloc(rounded == 0 ? align : rounded, align);  // freed by _aligned_free
#else
    void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded);
#endif
    if (memory == nullptr) allocation_failed(size);
    return memory;
}

// On Windows, memory from _aligned_malloc must be released with _aligned_free, not free.
void free_aligned(void* memory) {
#ifdef _WIN32
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms also abort instead of returning null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}

// Plain deletes pair with malloc and aligned ones with free_aligned, matching how each form of new
// allocated.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { free_aligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { free_aligned(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { free_aligned(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { free_aligned(memory); }
