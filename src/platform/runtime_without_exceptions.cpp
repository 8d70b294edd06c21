// The programs are built without exceptions. The C++ library still reports
// the few faults it can meet (a string grown past its limit, memory
// exhausted) by throwing; these definitions take the place of its own, which
// would bring the whole exception machinery into the executable. Such a
// fault ends the process with the program's failure code. Linked into the
// programs only: the tests keep the library's exceptions.
#include <cstdlib>
#include <new>

#include "platform/library_fault.h"

using platform::EndOnLibraryFault;

namespace std {

void __throw_bad_alloc() { EndOnLibraryFault(); }
void __throw_bad_array_new_length() { EndOnLibraryFault(); }
void __throw_length_error(const char*) { EndOnLibraryFault(); }
void __throw_logic_error(const char*) { EndOnLibraryFault(); }
void __throw_out_of_range(const char*) { EndOnLibraryFault(); }
void __throw_out_of_range_fmt(const char*, ...) { EndOnLibraryFault(); }
void __throw_invalid_argument(const char*) { EndOnLibraryFault(); }
void __throw_bad_function_call() { EndOnLibraryFault(); }
// A broken precondition of the library (an index past the end, say).
void __glibcxx_assert_fail(const char*, int, const char*, const char*) noexcept {
    EndOnLibraryFault();
}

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
