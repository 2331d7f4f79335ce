// What every fuzz target of ours shares: the entry point libFuzzer calls with one input,
// and a quiet, headless engine to run the readers in.
//
// Each target is built twice. With the fuzzing build (clang's libFuzzer) it is a fuzzer that
// mutates its seed corpus; in every other build it is a small program that reads each file of
// its corpus and its regression cases once (ReplayMain.cpp), run as a test, so every input
// that ever broke a reader keeps being tried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

/// Log lines off standard error (a fuzzer runs a reader millions of times) and the asset
/// folder set to an empty one, so a reader that looks for a file beside it finds nothing.
void quietEngine();

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace fuzz
