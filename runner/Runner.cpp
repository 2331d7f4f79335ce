#include "Runner.h"

#include <SDL2/SDL.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/GLView.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Ref.h>
#include <eng/Renderer.h>
#include <eng/Texture.h>
#include <eng/Trace.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "FingerMarker.h"
#include "HostLifecycle.h"
#include "Monkey.h"
#include "MusicStream.h"
#include "PackSearch.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "TraceWriter.h"
#include "VideoRecorder.h"
#include "WindowTouches.h"
#include "bridge/Settings.h"
#include "core/AppDelegate.h"
#include "platform/NativeEntry.h"

namespace runner {

namespace fs = std::filesystem;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 10.0;

void message(const std::string& text) { std::fprintf(stderr, "tilkoland: %s\n", text.c_str()); }

// Reads a script from a regular file or a pipe (standard input for "-"), at most one byte
// more than a script may hold, so the parser reports an oversized one with its line and
// an endless input (a device, a pipe that never ends) cannot grow without limit.
bool readScript(const std::string& path, std::string& text, std::string& error) {
    const bool stdinScript = path == "-";
    const std::string shown = stdinScript ? std::string("standard input") : quoted(path, 200);
    struct stat st {};
    if (!stdinScript && ::stat(path.c_str(), &st) != 0) {
        error = "--script: cannot read " + shown + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (!stdinScript && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        error = "--script: " + shown + " is not a regular file or a pipe";
        return false;
    }
    const int fd = stdinScript ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "--script: cannot read " + shown + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd > 0) ::close(fd);
        }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))) {
        error = "--script: " + shown + " is not a regular file or a pipe";
        return false;
    }
    text.clear();
    char buf[65536];
    while (text.size() <= kMaxScriptBytes) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, kMaxScriptBytes + 1 - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "--script: cannot read " + shown + " (" + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    return true;
}

uint32_t seedFromClock() {
    auto ticks = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    ticks ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9e3779b97f4a7c15ull;
    return uint32_t(ticks ^ (ticks >> 32));
}

}  // namespace

// One run of the game: owns the trace, the renderers and a hold on the view, and takes
// everything down in an order where each piece outlives its users. The desktop binary runs
// it with its own frame loops (run); the page steps it a frame at a time (SteppedRun).
class Session {
public:
    Session(const Options& options, FrontEnd frontEnd) : _opt(options), _frontEnd(std::move(frontEnd)) {}
    ~Session() { shutDown(); }

    int run();
    /// The log's levels, prepare() and startGame(); kExitOk when frames may be stepped.
    int start();
    /// One step of a headless run; false once the run is over (its status in _stepStatus).
    bool headlessStep();
    /// The window's events and one frame; false once the window closed or the run failed.
    bool windowedFrame();
    int finish(int status);
    int stepStatus() const { return _stepStatus; }
    bool headless() const { return _headless; }
    void* windowHandle() const { return _view ? _view->getWindowHandle() : nullptr; }
    bool scriptPlaying() const {
        return _haveScript && _player && (!_player->done() || _step < _script.framesNeeded());
    }
    const std::string& lastError() const { return _lastError; }

private:
    void setLogLevels();
    int prepare();
    int startGame();
    int runHeadless();
    int runWindowed();
    /// Makes the window's renderer once; false (with _failure) when there is none.
    bool ensureWindowRenderer();
    /// Writes a message that ends the run and keeps it for lastError().
    void fail(const std::string& text);
    bool runScriptStep(uint64_t step);
    bool takeScreenshot(const std::string& name, std::string& error);
    /// With --video: draws the frame just run into the video's frame and records it with
    /// the sound of its 1/60 s. Without, does nothing.
    bool recordFrame();
    /// One line on standard error naming the files the run wrote (trace, screenshots, video).
    void tellWhereFilesWent();
    void shutDown();

    Options _opt;
    FrontEnd _frontEnd;
    Script _script;
    bool _haveScript = false;
    std::unique_ptr<ScriptPlayer> _player;
    std::unique_ptr<Monkey> _monkey;
    TraceWriter _trace;
    bool _headless = true;
    eng::RefPtr<eng::GLView> _view;
    std::unique_ptr<eng::Renderer> _windowRenderer;
    std::unique_ptr<eng::Renderer> _shotRenderer;
    int _shotWidth = 0, _shotHeight = 0;
    std::unique_ptr<VideoRecorder> _video;
    std::unique_ptr<eng::Renderer> _videoRenderer;
    std::vector<float> _videoSound;  // one frame of the sound track
    std::string _failure;            // a fault met during the run (exit status 1)
    int _screenshots = 0;            // screenshots written
    bool _started = false;
    WindowTouches _touches;  // the mouse and every finger on a touch screen or touchpad
    std::string _lastError;
    // Stepping state: the next step, the run's length, and its status once over.
    uint64_t _step = 0;
    uint64_t _total = 0;
    bool _monkeyFinished = false;
    int _stepStatus = kExitOk;
    bool _announced = false;
    bool _backgrounded = false;
};

void Session::fail(const std::string& text) {
    _lastError = text;
    message(text);
}

void Session::setLogLevels() {
    // A person at a terminal sees warnings and errors; the trace keeps every line.
    eng::setStderrLogLevel(_opt.verbose ? eng::LogLevel::Debug : eng::LogLevel::Warning);
    eng::setLogVerbose(_opt.verbose);  // the video encoder's own lines too
}

int Session::start() {
    setLogLevels();
    if (int status = prepare(); status != kExitOk) return status;
    return startGame();
}

int Session::run() {
    setLogLevels();
    if (int status = prepare(); status != kExitOk) return status;
    if (int status = startGame(); status != kExitOk) return finish(status);
    int status = _headless ? runHeadless() : runWindowed();
    return finish(status);
}

// Everything that can be refused before the game starts: script, folders, trace file.
int Session::prepare() {
    std::string error;
    if (!_opt.script.empty()) {
        std::string text;
        if (!readScript(_opt.script, text, error)) {
            fail(error);
            return kExitUsage;
        }
        ScriptError fault;
        if (!parseScript(text, _opt.script == "-" ? "<stdin>" : _opt.script, _script, fault)) {
            _lastError = fault.message();
            std::fprintf(stderr, "%s\n", fault.message().c_str());
            return kExitUsage;
        }
        _haveScript = true;
    }
    if (!_opt.assets.empty()) {
        std::error_code ec;
        if (!fs::is_directory(_opt.assets, ec)) {
            fail("--assets: " + _opt.assets + " is not a folder");
            return kExitUsage;
        }
    }
    if (_haveScript && _script.hasScreenshots()) {
        std::error_code ec;
        fs::create_directories(_opt.screenshots, ec);
        if (!fs::is_directory(_opt.screenshots, ec)) {
            fail("--screenshots: cannot make the folder " + _opt.screenshots);
            return kExitUsage;
        }
    }
    if (!_opt.trace.empty() && !_trace.open(_opt.trace, error)) {
        fail("--trace: " + error);
        return kExitUsage;
    }
    if (!_opt.video.empty()) {
        std::error_code ec;
        fs::path parent = fs::path(_opt.video).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        _video = VideoRecorder::open(_opt.video, _opt.windowWidth, _opt.windowHeight, error);
        if (!_video) {
            fail("--video: " + error);
            return kExitUsage;
        }
    }
    return kExitOk;
}

int Session::startGame() {
    _started = true;
    // A monkey run is replayed from its one number: it seeds the game too unless --seed says otherwise.
    uint32_t seed = _opt.seed ? *_opt.seed : _opt.monkey ? *_opt.monkey : seedFromClock();
    eng::seedAll(seed);
    // The seed goes to stderr, never into the trace: replaying needs it, comparing traces
    // must not see it. A seed the command line gave is only repeated with --verbose.
    if (!_opt.seed && !_opt.monkey)
        message("seed " + std::to_string(seed) + " (from the clock; replay with --seed)");
    else if (_opt.verbose)
        message("seed " + std::to_string(seed));

    if (_trace.isOpen() || _opt.monkey) {
        eng::trace::setSink([this](const std::string& ev, Json fields) {
            // The monkey reads the game's log, as a tester reading the console would.
            if (_monkey && ev == "log" && fields.contains("text") && fields["text"].is_string())
                _monkey->observeLog(fields["text"].get<std::string>());
            if (!_trace.isOpen()) return;
            auto* d = eng::Director::peekInstance();
            _trace.write(d ? d->getTotalTime() : 0.0, d ? d->getTotalFrames() : 0, ev, fields);
        });
    }

    // The view exists before the delegate runs, so the delegate keeps ours.
    eng::Size frame(float(_opt.windowWidth), float(_opt.windowHeight));
    eng::GLView* view = nullptr;
    _headless = _opt.headless;
    if (!_headless) {
        view = eng::GLView::createWindowed("Tilkoland", frame);
        if (!view) {
            message("no display available, running headless");
            _headless = true;
        }
    }
    if (!view) view = eng::GLView::createHeadless(frame);
    _view = eng::RefPtr<eng::GLView>(view);
    if (!_headless) {
        // The window manager may have given another size than asked for.
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(view->getWindowHandle()), &w, &h);
        if (w > 0 && h > 0) view->setFrameSize(eng::Size(float(w), float(h)));
    }
    auto* director = eng::Director::getInstance();
    director->setOpenGLView(view);

    std::string assets = _opt.assets;
    if (assets.empty()) {
        const std::vector<std::string> candidates = packCandidates(runningBinary());
        assets = findPack(candidates);
        if (assets.empty()) {
            std::string where;
            for (const std::string& c : candidates) where += (where.empty() ? "" : ", ") + c;
            message("no asset pack in " + where + " (build the asset generator, or pass --assets)");
            assets = candidates.front();
        }
    }
    eng::AudioEngine::useDevice(!_headless);
    eng::TextureCache::getInstance()->setSearchPath(assets);
    if (_video) {
        // The video's own software frame at the window's size, and the sound track from the
        // game's first sound on.
        _videoRenderer = eng::Renderer::createSoftware(_opt.windowWidth, _opt.windowHeight);
        if (!_videoRenderer) {
            fail("--video: no software renderer of " + std::to_string(_opt.windowWidth) + " x " +
                 std::to_string(_opt.windowHeight));
            return kExitFailure;
        }
        // Music is streamed into the track as it is mixed, so a long piece costs no memory.
        eng::AudioEngine::getInstance()->startSoundTrack(VideoRecorder::kSampleRate, openMusicStream);
        _videoSound.assign(size_t(VideoRecorder::kSampleRate / VideoRecorder::kFramesPerSecond) * 2u, 0.0f);
    }

    if (_opt.publisher) gameSettings().publisherName = *_opt.publisher;

    eng_app_init(nullptr);
    AppDelegate* app = appDelegate();
    if (!app) {
        fail("the native entry made no application delegate");
        return kExitFailure;
    }
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        fail("the game did not start (applicationDidFinishLaunching failed)");
        return kExitFailure;
    }

    ScriptPlayer::Hooks hooks;
    hooks.screenshot = [this](const std::string& name, std::string& error) { return takeScreenshot(name, error); };
    _player = std::make_unique<ScriptPlayer>(_haveScript ? _script : Script{}, std::move(hooks));
    if (_opt.monkey) {
        Monkey::Hooks monkeyHooks;
        monkeyHooks.background = [] { enterBackground(); };
        monkeyHooks.foreground = [] { enterForeground(); };
        _monkey = std::make_unique<Monkey>(*_opt.monkey, std::move(monkeyHooks));
    }
    return kExitOk;
}

bool Session::runScriptStep(uint64_t step) {
    std::string error;
    if (_player->runActionsAt(step, error)) return true;
    _failure = error;
    return false;
}

int Session::runHeadless() {
    while (headlessStep()) {
    }
    return _stepStatus;
}

bool Session::headlessStep() {
    auto* director = eng::Director::getInstance();
    if (_step == 0) _total = headlessFrames(_haveScript ? &_script : nullptr, _opt.seconds);
    auto over = [this](int status) {
        _stepStatus = status;
        return false;
    };

    // Steps are counted here, not read from the director: while the game is in the
    // background its clock stands still, and the run must still end.
    const uint64_t step = _step;
    if (step <= _total) {
        ++_step;
        if (!runScriptStep(step)) return over(kExitFailure);
        if (step < _total) {
            if (_monkey) _monkey->step(step);
            director->mainLoop(kFrameSeconds);
            if (!recordFrame()) return over(kExitFailure);
            _trace.flush();
            return true;
        }
    }
    if (_monkey && !_monkeyFinished) {
        _monkeyFinished = true;
        _monkey->finish();
        director->mainLoop(kFrameSeconds);  // the last lifts are delivered
        if (!recordFrame()) return over(kExitFailure);
        _trace.flush();
        message(_monkey->summaryLine());
    }
    return over(kExitOk);
}

bool Session::ensureWindowRenderer() {
    if (_windowRenderer) return true;
    auto* director = eng::Director::getInstance();
    auto* window = static_cast<SDL_Window*>(_view->getWindowHandle());
    _windowRenderer = eng::Renderer::createForWindow(window);
    if (!_windowRenderer) {
        _failure = "cannot draw into the window (no renderer for it)";
        return false;
    }
    director->setRenderer(_windowRenderer.get());
    // The held mouse finger's marker, in the window's own frames only (screenshots and the
    // video draw with renderers of their own).
    director->setOverlay([this](eng::Renderer& r) {
        if (&r != _windowRenderer.get()) return;
        if (auto held = _touches.heldFinger()) drawFingerMarker(r, *eng::Director::getInstance(), *held);
    });
    return true;
}

bool Session::windowedFrame() {
    auto* director = eng::Director::getInstance();
    if (!ensureWindowRenderer()) {
        _stepStatus = kExitFailure;
        return false;
    }
    SDL_Event e;
    bool quit = false;
    while (SDL_PollEvent(&e)) {
        if (_touches.handle(e, director, _view->getFrameSize())) continue;
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    quit = true;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    _view->setFrameSize(eng::Size(float(e.window.data1), float(e.window.data2)));
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !_backgrounded) {
                    _backgrounded = true;
                    enterBackground();
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && _backgrounded) {
                    _backgrounded = false;
                    enterForeground();
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) _view->setFullscreen(!_view->isFullscreen());
                break;
            default:
                break;
        }
    }
    if (quit) {
        _stepStatus = kExitOk;
        return false;
    }

    const uint64_t step = _step++;
    if (!runScriptStep(step)) {
        _stepStatus = kExitFailure;
        return false;
    }
    if (_haveScript && !_announced && _player->done() && step >= _script.framesNeeded()) {
        _announced = true;
        message("the script has ended; the game goes on until the window is closed");
    }
    director->mainLoop(kFrameSeconds);
    if (!recordFrame()) {
        _stepStatus = kExitFailure;
        return false;
    }
    _trace.flush();
    return true;
}

int Session::runWindowed() {
    if (!ensureWindowRenderer()) return kExitFailure;

    // Real time: one frame of 1/60 s every 1/60 s of the clock. A frame that runs late
    // makes the game slower rather than skipping time, so a script keeps its timing in
    // frames and its trace means the same as a headless one.
    const double freq = double(SDL_GetPerformanceFrequency());
    auto now = [freq] { return double(SDL_GetPerformanceCounter()) / freq; };
    double due = now();
    while (windowedFrame()) {
        due += kFrameSeconds;
        double late = now() - due;
        if (late < 0)
            SDL_Delay(Uint32(-late * 1000.0));
        else if (late > 0.25)
            due = now();  // far behind (a stall, a debugger): start the pacing afresh
    }
    return _stepStatus;
}

bool Session::takeScreenshot(const std::string& name, std::string& error) {
    auto* director = eng::Director::getInstance();
    eng::Size frame = director->getWinSizeInPixels();
    int w = std::max(1, int(frame.width + 0.5f)), h = std::max(1, int(frame.height + 0.5f));
    if (!_shotRenderer || w != _shotWidth || h != _shotHeight) {
        _shotRenderer = eng::Renderer::createSoftware(w, h);
        _shotWidth = w;
        _shotHeight = h;
        if (!_shotRenderer) {
            error = "no software renderer";
            return false;
        }
    }
    // The picture of the current frame, drawn apart from the window so that the window's
    // own frame (already shown) is not read back.
    eng::Renderer* previous = director->getRenderer();
    director->setRenderer(_shotRenderer.get());
    director->drawScene();
    director->setRenderer(previous);
    // Written whole or not at all: a disk that is full or a file-size limit leaves no cut
    // picture, and the run fails with the reason (no `screenshot` event is written).
    std::string path = (fs::path(_opt.screenshots) / name).string(), why;
    if (!_shotRenderer->saveScreenshot(path, &why)) {
        error = "cannot write (" + why + ")";
        return false;
    }
    if (_frontEnd.screenshotWritten) _frontEnd.screenshotWritten(path, name);
    eng::trace::event("screenshot", {{"file", name}});
    ++_screenshots;
    return true;
}

bool Session::recordFrame() {
    if (!_video) return true;
    auto* director = eng::Director::getInstance();
    eng::Renderer* previous = director->getRenderer();
    director->setRenderer(_videoRenderer.get());
    director->drawScene();
    director->setRenderer(previous);
    eng::Renderer::FrameView frame;
    const size_t samples = _videoSound.size() / 2;
    eng::AudioEngine::getInstance()->mixSoundTrack(_videoSound.data(), samples);
    if (!_videoRenderer->peekFrame(frame) || !_video->addFrame(frame) ||
        !_video->addSound(_videoSound.data(), samples)) {
        _failure = "--video: " + (_video->error().empty() ? std::string("no frame to record") : _video->error());
        return false;
    }
    return true;
}

int Session::finish(int status) {
    if (_video) {
        if (!_video->finish() && status == kExitOk) {
            message("--video: " + _video->error());
            status = kExitFailure;
        }
        _video.reset();
    }
    if (!_failure.empty()) fail(_failure);
    eng::trace::setSink(nullptr);
    _trace.close();
    if (!_trace.ok() && status == kExitOk) {
        message("--trace: writing " + _opt.trace + " failed");
        status = kExitFailure;
    }
    if (status == kExitOk) tellWhereFilesWent();
    shutDown();
    return status;
}

void Session::tellWhereFilesWent() {
    std::vector<std::string> parts;
    if (!_opt.trace.empty() && _opt.trace != "-") parts.push_back("the trace to " + _opt.trace);
    if (_screenshots > 0)
        parts.push_back(std::to_string(_screenshots) + (_screenshots == 1 ? " screenshot to " : " screenshots to ") +
                        _opt.screenshots);
    if (!_opt.video.empty()) parts.push_back("the video to " + _opt.video);
    if (parts.empty()) return;
    std::string text = "wrote ";
    for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    message(text);
}

void Session::shutDown() {
    eng::trace::setSink(nullptr);
    if (!_started) return;
    _started = false;
    // Scenes end first, with the renderers still alive for the textures they free; the
    // view (held here) outlives the window's renderer.
    if (auto* director = eng::Director::peekInstance()) director->setRenderer(nullptr);
    eng::Director::reset();
    eng::TextureCache::getInstance()->removeAllTextures();
    _shotRenderer.reset();
    _videoRenderer.reset();
    _windowRenderer.reset();
    eng::AudioEngine::reset();
    destroyAppDelegate();
    _view.reset();
    eng::drainReleasePool();
}

uint64_t headlessFrames(const Script* script, std::optional<double> seconds) {
    if (!script) return framesForSeconds(seconds ? *seconds : kDefaultSeconds);
    uint64_t frames = script->framesNeeded();
    return seconds ? std::max(frames, framesForSeconds(*seconds)) : frames;
}

int run(const Options& options) {
    Session session(options, FrontEnd{});
    return session.run();
}

SteppedRun::SteppedRun(const Options& options, FrontEnd frontEnd)
    : _session(std::make_unique<Session>(options, std::move(frontEnd))) {}
SteppedRun::~SteppedRun() = default;

int SteppedRun::start() {
    int status = _session->start();
    if (status != kExitOk) {
        _status = _session->finish(status);
        _over = true;
    }
    return status;
}

bool SteppedRun::frame() {
    if (_over) return false;
    if (_session->headless() ? _session->headlessStep() : _session->windowedFrame()) return true;
    _status = _session->finish(_session->stepStatus());
    _over = true;
    return false;
}

bool SteppedRun::headless() const { return _session->headless(); }
void* SteppedRun::windowHandle() const { return _session->windowHandle(); }
bool SteppedRun::scriptPlaying() const { return !_over && _session->scriptPlaying(); }
const std::string& SteppedRun::lastError() const { return _session->lastError(); }

int runMain(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        Options options;
        std::string error;
        if (!parseOptions(args, options, error)) {
            message(error);
            return kExitUsage;
        }
        if (options.help) {
            std::fputs(usageText().c_str(), stdout);
            return kExitOk;
        }
        if (options.version) {
            std::fputs(versionText().c_str(), stdout);
            return kExitOk;
        }
#ifdef SIGXFSZ
        // Past a file-size limit a write fails, is reported and its unfinished file removed,
        // instead of the signal ending the program with files half written.
        std::signal(SIGXFSZ, SIG_IGN);
#endif
        return run(options);
    } catch (const std::exception& e) {
        message(std::string("error: ") + e.what());
        return kExitFailure;
    } catch (...) {
        message("error: unknown failure");
        return kExitFailure;
    }
}

}  // namespace runner
