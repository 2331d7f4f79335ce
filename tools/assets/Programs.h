// External programs the generator uses (espeak-ng for voices, lame for MP3).
//
// A program is started with its arguments as an argument vector (posix_spawn), never
// through a shell, so text and file names reach it exactly as given.
#pragma once

#include <string>
#include <vector>

namespace gen {

/// Full path of a program found on PATH, or "" when it is not installed.
std::string findProgram(const std::string& name);

struct RunResult {
    bool started = false;
    int exitCode = -1;  // the program's exit status (-1 when it was killed or not started)
    bool timedOut = false;
    std::string output;  // what it wrote to standard output and standard error (cut at 64 KiB)
};

/// Runs argv[0] (a full path) with the rest as its arguments; standard input is empty.
RunResult runProgram(const std::vector<std::string>& argv, double timeoutSeconds = 60);

/// The external tools of this machine, looked up once.
struct Toolbox {
    std::string espeak;  // espeak-ng
    std::string lame;
    std::string espeakVersion, lameVersion;
};
const Toolbox& toolbox();

}  // namespace gen
