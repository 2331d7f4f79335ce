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
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Options.h"
#include "Script.h"

namespace runner {

enum ExitStatus : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

/// Frames a headless run lasts: 10 s without a script, the script's length with one;
/// --seconds replaces the 10 s, or lengthens a script's run when it is longer.
uint64_t headlessFrames(const Script* script, std::optional<double> seconds);

/// Runs the game as the options say and returns the exit status; messages go to stderr.
int run(const Options& options);

/// What a front end other than the binary's own loops (the page) hears of a run.
struct FrontEnd {
    /// A script's screenshot was written to `path` under the name the script gave.
    std::function<void(const std::string& path, const std::string& name)> screenshotWritten;
};

class Session;

/// A run whose frames a front end steps itself, for a host that owns the frame loop (the
/// page, where the browser calls back once a display frame). The same run as run() gives:
/// headless, each frame() is one step of the headless loop; windowed, it reads the
/// window's events and runs one frame (pacing is the caller's).
class SteppedRun {
public:
    SteppedRun(const Options& options, FrontEnd frontEnd);
    ~SteppedRun();
    SteppedRun(const SteppedRun&) = delete;
    SteppedRun& operator=(const SteppedRun&) = delete;

    /// Checks the options' files and starts the game; kExitOk when frames may be run, else
    /// the run is over with that status.
    int start();
    /// Runs the next frame; false once the run is over (then status() is its exit status).
    bool frame();
    bool over() const { return _over; }
    int status() const { return _status; }
    /// Headless (no window: a script played as fast as possible) or in a window.
    bool headless() const;
    /// The window the game is drawn into (an SDL_Window; null when headless).
    void* windowHandle() const;
    /// True while a script still has commands or frames to play.
    bool scriptPlaying() const;
    /// What ended the run when it failed (the script's "FILE:LINE: ..." message, a file
    /// that could not be written); empty otherwise.
    const std::string& lastError() const;

private:
    std::unique_ptr<Session> _session;
    bool _over = false;
    int _status = kExitOk;
};

/// The whole binary: parses the arguments after the program name, then runs.
int runMain(int argc, char** argv);

}  // namespace runner
