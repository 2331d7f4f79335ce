// Counting the heap allocations of a whole program: a program built with
// AllocationCount.cpp replaces the global new and delete with counting ones, so a test or a
// benchmark can show how many allocations its measured work makes.
#pragma once

namespace allocations {

/// Allocations made through the global new since the program started.
long count();

}  // namespace allocations
