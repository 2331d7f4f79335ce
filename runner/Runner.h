// The game binary: starts the game the way the host application does, then plays it in
// a window, or headless as fast as the machine allows while a script drives it and the
// trace records what happened.
//
// Start-up order: options (a bad one ends the run with status 2 before anything runs),
// the script parsed whole, every random source seeded, the trace sink installed, the view
// made and given to the director, the asset folders set, then the native entry, the
// delegate's GL attributes and its launch, then the frame loop.
#pragma once

#include <cstdint>
#include <optional>

#include "Options.h"
#include "Script.h"

namespace runner {

enum ExitStatus : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

/// Frames a headless run lasts: 10 s without a script, the script's length with one;
/// --seconds replaces the 10 s, or lengthens a script's run when it is longer.
uint64_t headlessFrames(const Script* script, std::optional<double> seconds);

/// Runs the game as the options say and returns the exit status; messages go to stderr.
int run(const Options& options);

/// The whole binary: parses the arguments after the program name, then runs.
int runMain(int argc, char** argv);

}  // namespace runner
