// How a program built without exceptions ends on a fault of the C++
// library (runtime_without_exceptions.cpp): each program defines it with
// its own failure code.
#pragma once

namespace platform {

[[noreturn]] void EndOnLibraryFault();

}  // namespace platform
