// In the sanitized build: LeakSanitizer passes over the blocks that QtWebKit allocates
// itself. The library ships without the names of its own functions, so no suppression can
// name the ones that allocate, and one naming the library would also hide every block that
// project code called from it (a slot a page's script calls, a load handler) leaks. Here a
// block is the library's own when the function that called the allocator lies in the
// library; such a block is taken as reachable, together with what it refers to. Every other
// block is checked as before.

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstring>

extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, size_t), void (*freeHook)(const volatile void *));

namespace {

// The library's code, as mapped when the program started.
std::atomic<std::uintptr_t> codeBegin{0};
std::atomic<std::uintptr_t> codeEnd{0};

int findLibraryCode(dl_phdr_info *info, size_t, void *)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libQt5WebKit.so"))
        return 0;
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
            continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        begin = start < begin ? start : begin;
        end = start + segment.p_memsz > end ? start + segment.p_memsz : end;
    }
    if (end == 0)
        return 0;
    codeBegin = begin;
    codeEnd = end;
    return 1;
}

void noteAllocation(const volatile void *block, size_t)
{
    // The allocation's stack as the sanitizer keeps it: the allocator, then its caller.
    void *frames[2];
    int thread = 0;
    void *const address = const_cast<void *>(block);
    if (__asan_get_alloc_stack(address, frames, 2, &thread) < 2)
        return;
    const auto caller = reinterpret_cast<std::uintptr_t>(frames[1]);
    if (caller >= codeBegin && caller < codeEnd)
        __lsan_ignore_object(address);
}

// The sanitizer takes the two hooks together only.
void noteRelease(const volatile void *)
{
}

__attribute__((constructor)) void passOverWebEngineAllocations()
{
    dl_iterate_phdr(findLibraryCode, nullptr);
    if (codeEnd != 0)
        __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease);
}

} // namespace
