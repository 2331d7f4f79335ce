/*
 * Gives each engine test a known starting state, removes it afterwards, and makes the small files
 * that tests feed in. SetUp resets the engine's singletons, points textures at the test's own
 * folder and installs a trace sink; stepping frames drives the main loop, and what it reports
 * lands in _events, which the query methods filter. Touches are only queued, so a test has to step
 * a frame before looking for their effect. The free functions use none of that state.
 */
#include "TestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

void EngineTest::SetUp() {
    // Tests never open a sound device or a window unless they ask for one.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::Director::reset();
    eng::setLogToStderr(false);
    eng::seedAll(1);
    // The process id keeps test programs running side by side out of each other's folders. The
    // name comes from the running test, so SetUp works only inside one.
    _assets =
        std::filesystem::temp_directory_path() / ("tilko-test-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_assets);
    std::filesystem::create_directories(_assets);
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::TextureCache::getInstance()->setSearchPath(_assets.string());
    eng::AudioEngine::reset();
    eng::AudioEngine::useDevice(false);
    auto* d = eng::Director::getInstance();
    auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
    view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
    d->setOpenGLView(view);
    _events.clear();
    // Frame and time are read when the event fires, so they tell when it happened. The lambda
    // holds this fixture's address, which is why TearDown has to take the sink out again.
    eng::trace::setSink([this](const std::string& ev, Json fields) {
        auto* dir = eng::Director::getInstance();
        _events.push_back({ev, std::move(fields), dir->getTotalFrames(), dir->getTotalTime()});
    });
}

void EngineTest::TearDown() {
    eng::Director::reset();
    eng::AudioEngine::reset();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::trace::setSink(nullptr);
    std::filesystem::remove_all(_assets);
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
}

// Rounds a part frame up: 0.51 s is 30.6 frames and runs 31. Adding 0.999 and not 1 keeps an exact
// 0.5 s at 30.
void EngineTest::seconds(double s) { frames(int(s * 60.0 + 0.999)); }

namespace {
void queue(eng::EventDispatcher::Phase p, float x, float y, int id) {
    auto* d = eng::Director::getInstance();
    // Tests speak in GL coordinates, but the queue takes UI ones, so the point is converted here
    // as a device's would arrive.
    d->queueTouch(p, id, d->convertToUI(eng::Vec2(x, y)));
}
}  // namespace

void EngineTest::down(float x, float y, int id) { queue(eng::EventDispatcher::Phase::Began, x, y, id); }
void EngineTest::move(float x, float y, int id) { queue(eng::EventDispatcher::Phase::Moved, x, y, id); }
void EngineTest::up(float x, float y, int id) { queue(eng::EventDispatcher::Phase::Ended, x, y, id); }
void EngineTest::cancel(float x, float y, int id) { queue(eng::EventDispatcher::Phase::Cancelled, x, y, id); }

void EngineTest::tap(float x, float y) {
    down(x, y);
    frames(1);
    up(x, y);
    frames(1);
}

void EngineTest::runScene(eng::Scene* scene) {
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
}

std::string EngineTest::writePicture(const std::string& name, int w, int h, eng::Color4B fill, int border) {
    std::filesystem::path path = _assets / name;
    writePng(path, w, h, fill, border);
    return path.string();
}

void EngineTest::writeFile(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the test's next line.
    std::ofstream(_assets / name, std::ios::binary) << bytes;
}

void EngineTest::writeWav(const std::string& name, double seconds) { writeFile(name, silentWav(seconds)); }

std::vector<Event> EngineTest::events(const std::string& ev) const {
    std::vector<Event> out;
    for (auto& e : _events)
        if (e.ev == ev) out.push_back(e);
    return out;
}

std::vector<std::string> EngineTest::effectFiles() const {
    std::vector<std::string> out;
    for (auto& e : _events)
        if (e.ev == "effect") out.push_back(e.fields["file"].get<std::string>());
    return out;
}

long long EngineTest::effectFrame(const std::string& file) const {
    for (auto& e : _events)
        if (e.ev == "effect" && e.fields["file"] == file) return (long long)e.frame;
    return -1;
}

void RunningSceneTest::SetUp() {
    // The base comes first, because running a scene needs the director and view it sets up.
    EngineTest::SetUp();
    scene = eng::Scene::create();
    runScene(scene);
    node = eng::Node::create();
    scene->addChild(node);
}

// One count for the whole program, which no fixture resets: a node left alive by one test shows in
// the next.
int CountedNode::alive = 0;

CountedNode* CountedNode::create() {
    auto* n = new CountedNode();
    n->autorelease();
    return n;
}

void writePng(const std::filesystem::path& file, int w, int h, eng::Color4B fill, int border) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes.
            uint8_t* p = px + y * s->pitch + x * 4;
            // With w = 10 and border = 2, columns 2 to 7 are filled. A border of half the width or
            // more leaves nothing filled.
            bool inside = x >= border && y >= border && x < w - border && y < h - border;
            p[0] = inside ? fill.r : 0;
            p[1] = inside ? fill.g : 0;
            p[2] = inside ? fill.b : 0;
            p[3] = inside ? fill.a : 0;
        }
    std::filesystem::create_directories(file.parent_path());
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

ProgramOutcome runProgram(const std::vector<std::string>& args, const std::filesystem::path& output,
                          std::chrono::seconds limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out =
            output.empty() ? ::open("/dev/null", O_WRONLY) : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramOutcome r;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (::wait4(pid, &status, WNOHANG, &usage) == pid) {
            // A program ended by signal 11 gives 139. A path that cannot be executed gives 127,
            // from the child's own exit above.
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Tested after the wait, so a program that has just ended still counts as finished. The
        // killed one is waited for as well, which clears it from the process table and fills in
        // its usage; r.status keeps its -1.
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.peakKB = usage.ru_maxrss;
    return r;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string silentWav(double seconds) {
    const uint32_t rate = 22050;
    // Rounded to the nearest sample: 0.5 s gives 11,025 samples and 22,050 bytes of data.
    uint32_t samples = uint32_t(seconds * rate + 0.5);
    uint32_t data = samples * 2;
    std::string b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        b += char(v & 0xff);
        b += char(v >> 8);
    };
    b += "RIFF";
    // The size leaves out the 8 bytes up to and including itself. The 36 are 4 for WAVE, 24 for
    // the format chunk and 8 for the data chunk's head.
    u32(36 + data);
    b += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);         // block align
    u16(16);        // bits per sample
    b += "data";
    u32(data);
    b.append(data, '\0');
    return b;
}

std::string smallParticles(const std::string& duration) {
    // The duration is pasted in unchecked and unescaped, so it must be a number written as text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>maxParticles</key><integer>20</integer>\n"
           "<key>duration</key><real>" +
           duration +
           "</real>\n"
           "<key>particleLifespan</key><real>0.5</real>\n"
           "<key>emissionRate</key><real>20</real>\n"
           "<key>startParticleSize</key><real>4</real>\n"
           "</dict>\n</plist>\n";
}

int logLinesWith(const std::vector<Event>& logs, const std::string& text) {
    int n = 0;
    // A line counts once however often it holds the text, and events without a text field are
    // passed over before the field is read.
    for (const Event& e : logs)
        if (e.fields.contains("text") && e.fields["text"].get<std::string>().find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace testing_support
