// Tilkoland in a web page: the runner's front end for the browser, where the browser owns
// the frame loop and calls back once a display frame.
//
// The page (index.html) turns its query into the runner's own options and starts this
// program with them; a script the query names is fetched into the page's file system first.
//  - With a script (headless): the run plays as fast as the page can, on frames of exactly
//    1/60 s, a slice of frames each time the browser lets it, so the page stays alive; the
//    trace goes to standard output, which the page writes to the console a line a message.
//    Each screenshot is also written to the console as "tilkoland: screenshot NAME <base64>",
//    and the end of the run as "tilkoland: done <status>", after "tilkoland: error <message>"
//    when the run failed.
//  - Without a script, or live: the game in its window, the page's canvas, at the pace of
//    the clock: each browser frame runs the game frames that the time since the last one
//    asks for (at most a few, so a tab coming back from the background does not race). A
//    live script (the page's live=1) is first played as fast as the page can, drawn, with
//    its trace on the console; the game then goes on taking touches.
#include <SDL2/SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "Runner.h"

namespace {

using runner::SteppedRun;

constexpr double kFrameMs = 1000.0 / 60.0;
// A headless slice: frames are run until this much time went by, then the browser gets
// the thread back (to deliver the console messages, draw, stay responsive).
constexpr double kSliceMs = 50.0;
// Live: the most game frames one browser frame catches up.
constexpr int kMaxCatchUp = 4;

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = unsigned(bytes[i]) << 16 | (two ? unsigned(bytes[i + 1]) << 8 : 0u);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += two ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// One console message: a line of standard output, which the page writes as it comes.
void say(const std::string& text) {
    std::fflush(stdout);  // after the trace lines written before it
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

struct Page {
    std::unique_ptr<SteppedRun> run;
    double due = 0;  // live: when the next game frame is due (ms of the page's clock)
    bool firstFrameShown = false;
    bool fixedSize = false;  // the query gave the window's size: the browser scales the canvas
};
Page* g_page = nullptr;

void finish() {
    SteppedRun& run = *g_page->run;
    if (run.status() != runner::kExitOk && !run.lastError().empty()) say("tilkoland: error " + run.lastError());
    say("tilkoland: done " + std::to_string(run.status()));
    emscripten_cancel_main_loop();
    // The page reads the status from here too.
    // JavaScript, which clang-format would lay out as C++ (and break: === into == =).
    // clang-format off
    EM_ASM({ if (typeof Module.onRunDone === 'function') Module.onRunDone($0); }, run.status());
    // clang-format on
}

void headlessSlice() {
    const double end = emscripten_get_now() + kSliceMs;
    while (emscripten_get_now() < end) {
        if (!g_page->run->frame()) {
            finish();
            return;
        }
    }
}

// The window follows the canvas's size on the page (the page stretches it over the whole
// browser window): a change becomes the window's new size, which the game then fills.
void followCanvas() {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
    auto* window = static_cast<SDL_Window*>(g_page->run->windowHandle());
    if (!window || cssW < 1 || cssH < 1 || g_page->fixedSize) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != int(cssW) || h != int(cssH)) SDL_SetWindowSize(window, int(cssW), int(cssH));
}

// One game frame in the window; false once the run is over. Its time (the game's frame and
// its picture drawn into the canvas) is kept in the page's Module.frameMs, the last 240.
bool liveStep() {
    const double start = emscripten_get_now();
    if (!g_page->run->frame()) {
        finish();
        return false;
    }
    // JavaScript, which clang-format would lay out as C++ (and break: === into == =).
    // clang-format off
    EM_ASM({
        const times = Module.frameMs || (Module.frameMs = []);
        times.push($0);
        if (times.length > 240) times.shift();
    }, emscripten_get_now() - start);
    // clang-format on
    if (!g_page->firstFrameShown) {
        g_page->firstFrameShown = true;
        // How long the page took to show its first frame: milliseconds since navigation.
        EM_ASM({ Module.firstFrameAt = performance.now(); });
    }
    return true;
}

void liveFrame() {
    followCanvas();
    if (g_page->run->scriptPlaying()) {
        // A script in the live page is played as fast as the page can, drawn as it goes;
        // the game then goes on at the pace of the clock, taking touches.
        const double end = emscripten_get_now() + kSliceMs;
        while (g_page->run->scriptPlaying() && emscripten_get_now() < end)
            if (!liveStep()) return;
        g_page->due = 0;
        return;
    }
    const double now = emscripten_get_now();
    if (g_page->due == 0 || now - g_page->due > kMaxCatchUp * kFrameMs) g_page->due = now;
    for (int n = 0; n < kMaxCatchUp && g_page->due <= now; ++n) {
        if (!liveStep()) return;
        g_page->due += kFrameMs;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    runner::Options options;
    std::string error;
    if (!runner::parseOptions(args, options, error)) {
        say("tilkoland: error " + error);
        say("tilkoland: done " + std::to_string(runner::kExitUsage));
        return runner::kExitUsage;
    }

    runner::FrontEnd frontEnd;
    frontEnd.screenshotWritten = [](const std::string& path, const std::string& name) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        say("tilkoland: screenshot " + name + " " + base64(bytes));
    };
    g_page = new Page();
    // A size from the query stays; else the window follows the page (index.html says which).
    g_page->fixedSize = EM_ASM_INT({ return Module.fixedWindow ? 1 : 0; }) != 0;
    g_page->run = std::make_unique<SteppedRun>(options, std::move(frontEnd));
    if (g_page->run->start() != runner::kExitOk) {
        finish();
        return g_page->run->status();
    }
    if (g_page->fixedSize) {
        // SDL made the window the canvas's size on the page; a size the page was given stays
        // (a script's points mean what they mean on the desktop) and the browser stretches
        // the picture over the canvas.
        if (auto* window = static_cast<SDL_Window*>(g_page->run->windowHandle())) {
            SDL_SetWindowResizable(window, SDL_FALSE);
            SDL_SetWindowSize(window, options.windowWidth, options.windowHeight);
        }
    }
    if (g_page->run->headless()) {
        emscripten_set_main_loop(headlessSlice, 0, 0);
        // Straight after the browser's own work, not once a display frame.
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    } else {
        emscripten_set_main_loop(liveFrame, 0, 0);
    }
    return 0;
}
