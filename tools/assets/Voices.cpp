// Voice clips: espeak-ng speaks the clip's text from the pack's text table, with the
// table's voice, into a WAV; the clip is trimmed and, when it is longer than the game lets
// it play, spoken again faster; lame encodes it. The encoded clip is measured frame by
// frame, and cut further if a player that plays every frame would still run past the
// game's time.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Programs.h"
#include "Sounds.h"
#include "Texts.h"

namespace gen {
namespace {

constexpr double kEncoderSlack = 0.11;  // encoder delay, frame padding and tag frame of a 22.05 kHz MP3

std::atomic<unsigned> gVoiceScratch{0};

bool speak(const std::string& text, const TextTable& language, int rate, const SoundSettings& settings, Pcm& out,
           std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(settings.workDir, ec);
    const std::string wav = (settings.workDir / ("voice-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(gVoiceScratch.fetch_add(1)) + ".wav"))
                                .string();
    // The text is one argument after "--": it reaches espeak-ng as it is, whatever it holds.
    RunResult r = runProgram({toolbox().espeak, "-v", language.voice, "-p", std::to_string(language.pitch), "-s",
                              std::to_string(rate), "-w", wav, "--", text},
                             60);
    std::ifstream in(wav, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::filesystem::remove(wav, ec);
    if (r.exitCode != 0) {
        error = "espeak-ng failed" + (r.output.empty() ? std::string() : ": " + r.output.substr(0, 200));
        return false;
    }
    if (!decodeWav(ss.str(), out, &error)) {
        error = "espeak-ng output: " + error;
        return false;
    }
    trimSilence(out, 0.01f, 0.03);
    normalize(out, 0.9f);
    return !out.samples.empty() || (error = "espeak-ng said nothing", false);
}

}  // namespace

double voiceBudget(const assets::Entry& entry) { return entry.maxSeconds > 0 ? entry.maxSeconds : 2.2; }

bool makeVoice(const assets::Entry& entry, const SoundSettings& settings, std::string& bytes, std::string& note,
               std::string& error, VoiceFit* fit) {
    const double budget = voiceBudget(entry);
    const Toolbox& tools = toolbox();
    const bool canSpeak = settings.voices && settings.useTools && !tools.espeak.empty() && !tools.lame.empty();
    if (!canSpeak) {
        bytes = silentMp3(std::min(0.25, budget * 0.4));
        note = "silent";
        return true;
    }
    const TextTable& language = currentTable();
    const std::string& words = spoken(entry.file);
    const std::string text = words.empty() ? entry.file.substr(0, entry.file.rfind('.')) : words;
    const double aim = budget - kEncoderSlack;
    // The table's normal rate is clear for small children.
    const int normalRate = language.rate;
    int rate = normalRate;
    const int natural = int(normalRate * kNaturalPace), hurried = int(normalRate * kHurriedPace);
    Pcm pcm;
    // Faster step by step, up to the natural pace, until the speech fits inside the time with
    // room for what the encoder adds.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!speak(text, language, rate, settings, pcm, error)) return false;
        if (pcm.seconds() <= aim || rate >= natural) break;
        rate = std::min(natural, int(std::ceil(rate * pcm.seconds() / aim * 1.04)) + 4);
    }
    if (!encodeMp3(pcm, settings, bytes, error)) return false;
    // Only clips the game cuts must fit; the others keep their natural length. One that the
    // encoded clip shows still running over is hurried rather than lose its last word.
    for (int attempt = 0; entry.maxSeconds > 0 && attempt < 4 && rate < hurried; ++attempt) {
        const double played = rawLength(bytes);
        if (played >= 0 && played <= entry.maxSeconds) break;
        const double over = (played - entry.maxSeconds) / std::max(0.1, pcm.seconds());
        rate = std::min(hurried, int(std::ceil(rate * (1 + over) * 1.02)) + 2);
        if (!speak(text, language, rate, settings, pcm, error) || !encodeMp3(pcm, settings, bytes, error)) return false;
    }
    const double said = pcm.seconds();
    // A clip too long even then loses just what the encoded clip runs over.
    for (int k = 0; k < 4 && entry.maxSeconds > 0; ++k) {
        const double played = rawLength(bytes);
        if (played >= 0 && played <= entry.maxSeconds) break;
        cutTo(pcm, pcm.seconds() - (played - entry.maxSeconds) - 0.02);
        if (!encodeMp3(pcm, settings, bytes, error)) return false;
    }
    if (rate != normalRate) note = "spoken at " + std::to_string(rate) + " words a minute";
    if (fit) {
        fit->rate = rate;
        fit->normalRate = normalRate;
        fit->seconds = rawLength(bytes);
        fit->cutSeconds = said - pcm.seconds();
    }
    return true;
}

}  // namespace gen
