// The loader is built without exceptions and without the run-time's
// start-up code. The C++ library still reports the few faults it can meet
// (a string grown past its limit, memory exhausted) by throwing; these
// definitions take the place of its own and end the loader with its
// failure code instead.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "loader/loader_exit_codes.h"

namespace {

[[noreturn]] void EndOnLibraryFault() { ExitProcess(loader::kExitUnpackFailed); }

}  // namespace

namespace std {

void __throw_bad_alloc() { EndOnLibraryFault(); }
void __throw_bad_array_new_length() { EndOnLibraryFault(); }
void __throw_length_error(const char*) { EndOnLibraryFault(); }
void __throw_logic_error(const char*) { EndOnLibraryFault(); }
void __throw_out_of_range(const char*) { EndOnLibraryFault(); }
void __throw_out_of_range_fmt(const char*, ...) { EndOnLibraryFault(); }
void __throw_invalid_argument(const char*) { EndOnLibraryFault(); }
void __glibcxx_assert_fail(const char*, int, const char*, const char*) noexcept { EndOnLibraryFault(); }

}  // namespace std

void* operator new(size_t size) {
    void* block = malloc(size != 0 ? size : 1);
    if (block == nullptr) EndOnLibraryFault();
    return block;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
