/*
 * Finds command line tools on PATH and runs them with a time limit, collecting what they print.
 * The toolbox joins the two: it looks up each tool, runs it once with --version, and keeps the
 * path just for a tool that answered with exit status 0.
 */
#include "Programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace gen {

std::string findProgram(const std::string& name) {
    // A name with a slash would escape the PATH directories, so it counts as not found.
    if (name.empty() || name.find('/') != std::string::npos) return "";
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string full = dir + "/" + name;
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
    }
    return "";
}

RunResult runProgram(const std::vector<std::string>& argv, double timeoutSeconds) {
    RunResult r;
    if (argv.empty() || argv[0].empty()) return r;
    // Output goes to an unlinked temporary file, read back once the program has ended,
    // so a chatty program never blocks on a full pipe.
    char outPath[] = "/tmp/tilkoland-assets-XXXXXX";
    const int outFd = mkstemp(outPath);
    if (outFd < 0) return r;
    // The open descriptor keeps the file alive without its name, so nothing is left in /tmp
    // afterwards.
    unlink(outPath);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    // The actions run in this order in the child, so outFd is closed after both copies of it
    // exist.
    posix_spawn_file_actions_addclose(&actions, outFd);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument list must end with a null pointer. The other pointers borrow from argv, which
    // outlives the call.
    args.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets rc and not errno.
    if (rc != 0) {
        close(outFd);
        r.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    r.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the program still runs; the loop then checks the deadline and
        // sleeps 2 ms.
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0) {
            status = -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!r.timedOut && status >= 0 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);

    // The child wrote through the same file offset, which now stands at the end of its output.
    lseek(outFd, 0, SEEK_SET);
    char buf[4096];
    ssize_t got = 0;
    while ((got = read(outFd, buf, sizeof buf)) > 0 && r.output.size() < 65536) r.output.append(buf, size_t(got));
    close(outFd);
    return r;
}

namespace {

std::string firstLine(const std::string& s) {
    std::string line = s.substr(0, s.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

const Toolbox& toolbox() {
    static const Toolbox tools = [] {
        Toolbox t;
        t.espeak = findProgram("espeak-ng");
        t.lame = findProgram("lame");
        if (!t.espeak.empty()) {
            RunResult v = runProgram({t.espeak, "--version"}, 10);
            if (v.exitCode == 0)
                t.espeakVersion = firstLine(v.output);
            else
                t.espeak.clear();
        }
        if (!t.lame.empty()) {
            RunResult v = runProgram({t.lame, "--version"}, 10);
            if (v.exitCode == 0)
                t.lameVersion = firstLine(v.output);
            else
                t.lame.clear();
        }
        return t;
    }();
    return tools;
}

}  // namespace gen
