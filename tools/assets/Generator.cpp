/*
 * Brings a pack folder up to date by writing only the files whose inputs or contents on disk have
 * changed. generate computes a stamp for each entry, compares it and the file's size and time with
 * the record of the last run, and queues what differs. Worker threads take the queue in order of
 * cost, make the bytes through makeFile and put each file in place by a rename, while the calling
 * thread shows progress. A mutex guards the counters, the report and the new records. The stamps
 * are saved only after all workers have been joined.
 */
#include "Generator.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "Fonts.h"
#include "Particles.h"
#include "Pictures.h"
#include "Png.h"
#include "Programs.h"
#include "Skeletons.h"
#include "Texts.h"
#include "core/TracingStrokes.h"

namespace fs = std::filesystem;

namespace gen {
namespace {

// Bump the version of a kind when its writer changes what it writes: files of that kind
// are then written again, the others stay.
const char* writerVersion(const assets::Entry& e) {
    // These tests come before the kind, in the same order as in makeFile. The bitmap font's page
    // is of kind Picture too, and testing the kind first would give it the version of the
    // pictures, so a change to the font writer would not renew it.
    if (isSkeletonFile(e)) return "skeletons 2";
    if (isParticleFile(e)) return "particles 1";
    if (isFontFile(e)) return "fonts 1";
    switch (e.kind) {
        case assets::Kind::Picture:
            return "pictures 5";
        case assets::Kind::Voice:
            return "voices 2";
        case assets::Kind::Sound:
            return "sounds 2";
        case assets::Kind::Music:
            return "music 2";
        default:
            return "other 1";
    }
}

// An FNV-style hash: each byte is XORed in, then the sum is multiplied, wrapping at 64 bits. It
// serves to notice changes, not to protect anything. Changing a constant changes the stamps, so
// the whole pack is written again.
uint64_t fnv(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Speech needs both tools, the speaker and the encoder; without either one the clip is a silence.
bool voicesSpoken(const SoundSettings& s) {
    const Toolbox& t = toolbox();
    return s.voices && s.useTools && !t.espeak.empty() && !t.lame.empty();
}

bool encoderThere(const SoundSettings& s) { return s.useTools && !toolbox().lame.empty(); }

// What a file depends on besides its own manifest entry.
std::string dependencies(const assets::Entry& e, const SoundSettings& s) {
    switch (e.kind) {
        case assets::Kind::Voice:
            // The tool versions are part of the text, so an upgrade makes the clips again. The
            // word for silence differs from them, so installing a tool later replaces the silent
            // clips too.
            return voicesSpoken(s) ? "spoken " + toolbox().espeakVersion + " " + toolbox().lameVersion : "silent";
        case assets::Kind::Sound:
        case assets::Kind::Music:
            return encoderThere(s) ? "encoded " + toolbox().lameVersion : "silent";
        default:
            break;
    }
    // The remaining kinds depend on the font's path, even those that draw no text; a font found at
    // another path renews them all.
    std::string d = "font " + textFontPath();
    // The tracing art is drawn from the game's strokes: it is drawn again when they change.
    if (e.family == "capital_%d.png" || e.family == "line_%d_2_%d.png" || e.family == "character_%d_2_%d.png")
        d += " strokes " + std::to_string(tracing::artDigest());
    // These files must agree with a page's size. If font_3.png were 512 x 512 in the manifest, the
    // dependencies of font_3.fnt would gain " font_3.png=512x512", and resizing the page would
    // renew the description as well. A skeleton finds its pages by way of the atlas that shares
    // its stem.
    const bool laidOut = e.kind == assets::Kind::Skeleton || e.kind == assets::Kind::Atlas ||
                         e.kind == assets::Kind::BitmapFont || !e.namedBy.empty();
    if (!laidOut) return d;
    // A bitmap font or skeleton file is laid out for its page: the page's size counts.
    for (const assets::Entry& m : assets::manifest())
        if (!m.namedBy.empty() && (m.namedBy == e.file || m.file == e.namedBy ||
                                   (e.kind == assets::Kind::Skeleton && m.namedBy == stemOf(e.file) + ".atlas")))
            d += " " + m.file + "=" + std::to_string(m.width) + "x" + std::to_string(m.height);
    return d;
}

// The words a file is made with in the pack's language; for a voice clip also the voice
// that speaks them. A file is made again when they change.
std::string wordsOf(const assets::Entry& e) {
    std::string words;
    // Reads labels until the first empty one. The tab after each keeps the boundaries visible:
    // "ab", "c" and "a", "bc" would otherwise give the same text and the same stamp.
    for (size_t i = 0;; ++i) {
        const std::string& w = label(e.file, i);
        if (w.empty()) break;
        words += w + '\t';
    }
    if (e.kind == assets::Kind::Voice) {
        const TextTable& t = currentTable();
        words += t.voice + ' ' + std::to_string(t.pitch) + ' ' + std::to_string(t.rate);
    }
    return words;
}

// Joins everything that decides a file's contents into one text and hashes it. An input that a
// writer starts to use must be added here or in dependencies, or files made from its old value
// will pass as current.
std::string stampOf(const assets::Entry& e, const SoundSettings& s) {
    std::ostringstream k;
    k << writerVersion(e) << '|' << e.file << '|' << int(e.kind) << '|' << e.group << '|' << e.width << 'x' << e.height
      << '|' << wordsOf(e) << '|' << e.maxSeconds << '|' << e.family << '|' << e.index << ',' << e.index2 << '|'
      << e.namedBy << '|';
    // Entries without a skeleton description have a null pointer here. The names are added in
    // their listed order, so reordering them also changes the stamp.
    if (e.skeleton) {
        for (const auto& a : e.skeleton->animations) k << a << ',';
        for (const auto& a : e.skeleton->skins) k << a << ',';
        for (const auto& a : e.skeleton->slots) k << a << ',';
    }
    k << '|' << dependencies(e, s);
    // Sixteen hexadecimal digits and the closing zero. The digits hold no space, which loadStamps
    // needs to split a line.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fnv(k.str())));
    return buf;
}

// What is remembered of a written file: the stamp tells what it was made from, the size and time
// tell whether it was touched afterwards.
struct StampRecord {
    std::string stamp;
    uintmax_t size = 0;
    long long modified = 0;
};

// Gives the file clock's raw ticks, or -1 on failure. The unit depends on the platform, so the
// values are fit only for comparing with each other on one machine.
long long modifiedTime(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    return ec ? -1 : static_cast<long long>(t.time_since_epoch().count());
}

// A missing or unreadable file gives an empty map, which makes generate write every file it is
// asked for.
std::map<std::string, StampRecord> loadStamps(const fs::path& file) {
    std::map<std::string, StampRecord> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        StampRecord r;
        std::string name;
        // A line that does not begin with a stamp and two numbers is skipped, so its file counts
        // as never written.
        if (!(ls >> r.stamp >> r.size >> r.modified)) continue;
        // Takes just the one space before the name; the rest of the line is the name, which may
        // itself contain spaces.
        ls.get();
        std::getline(ls, name);
        // generate deletes files by the names in this map, so a name that could lead out of the
        // pack folder, such as "../x", must not get in.
        if (safeFileName(name)) out[name] = r;
    }
    return out;
}

// Writes a temporary file beside the real one and renames it over, so a run that stops midway
// leaves the earlier records whole.
void saveStamps(const fs::path& file, const std::map<std::string, StampRecord>& stamps) {
    const fs::path tmp = file.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(tmp);
        for (const auto& [name, r] : stamps)
            out << r.stamp << ' ' << r.size << ' ' << r.modified << ' ' << name << '\n';
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
}

// Bigger and slower jobs first, so the pool ends together: voices, music, sounds, then
// pictures by area.
long long cost(const assets::Entry& e) {
    // The fixed values are far above a picture's area, so the groups do not mix: a 1000 x 1000
    // picture costs 1,000,000, while a sound costs 2 to the 38th, about 275 thousand million.
    switch (e.kind) {
        case assets::Kind::Voice:
            return 1LL << 40;
        case assets::Kind::Music:
            return 1LL << 39;
        case assets::Kind::Sound:
            return 1LL << 38;
        default:
            return (long long)e.width * e.height;
    }
}

const char* plural(int n, const char* one, const char* many) { return n == 1 ? one : many; }

std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// How many times the normal speed a clip is spoken at: 210 words a minute against a normal 175
// gives 1.2. Without a normal rate it is 1, which avoids a division by zero.
double pace(const VoiceFit& f) { return f.normalRate > 0 ? double(f.rate) / f.normalRate : 1.0; }

// How the spoken clips of this run were fitted to the game's times: the three that had to be
// spoken fastest, every clip hurried beyond the natural pace, and every clip cut because it
// did not fit even then (their tables should say them more shortly).
void printFits(std::ostream& out, std::vector<SpokenClip>& clips) {
    if (clips.empty()) return;
    // Fastest first, in the caller's own list. Equal paces go by file name, because the clips
    // arrive in whatever order the threads finished.
    std::sort(clips.begin(), clips.end(), [](const SpokenClip& a, const SpokenClip& b) {
        return pace(a.fit) != pace(b.fit) ? pace(a.fit) > pace(b.fit) : a.file < b.file;
    });
    int faster = 0;
    for (const SpokenClip& c : clips) faster += c.fit.rate > c.fit.normalRate;
    out << "  " << clips.size() << " voice " << plural(int(clips.size()), "clip", "clips") << " spoken, " << faster
        << " faster than the normal pace to fit the game's time\n";
    // The list is sorted, so the first clip that was not hurried ends the loop, and fewer than
    // three lines may appear.
    for (size_t i = 0; i < clips.size() && i < 3 && clips[i].fit.rate > clips[i].fit.normalRate; ++i) {
        const SpokenClip& c = clips[i];
        out << "    tightest: " << c.file << ": " << fixed(c.fit.seconds, 2) << " s of " << fixed(c.allowed, 2)
            << " s, at " << c.fit.rate << " words a minute (" << fixed(pace(c.fit), 2) << " times the normal pace)\n";
    }
    for (const SpokenClip& c : clips) {
        // The margin is half of the last decimal printed, so a clip is not reported for a
        // difference that rounding would hide.
        if (pace(c.fit) > kNaturalPace + 0.005)
            out << "  hurried beyond the natural pace (say it more shortly): " << c.file << " at "
                << fixed(pace(c.fit), 2) << " times the normal pace\n";
        if (c.fit.cutSeconds > kQuietTail)
            out << "  too long even when hurried, " << fixed(c.fit.cutSeconds, 2)
                << " s cut off its end (say it more shortly): " << c.file << "\n";
    }
}

}  // namespace

// Accepts a single path component of at most 255 bytes without control characters. Bytes above
// 0x7f pass, so UTF-8 names work. Refusing a leading dot also keeps entries apart from the
// ".name.part" files that generate writes: "a b.png" passes, ".a.png" and "x/a.png" do not.
bool safeFileName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == ".." || name[0] == '.') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

// Makes one file in memory and writes nothing to its final place. On false, `error` says why and
// `bytes` must not be used. Only the voice writer receives `fit`, and only the voice and sound
// writers receive `note`. It runs on several threads at once, so the writers it calls must allow
// that.
bool makeFile(const assets::Entry& e, const SoundSettings& settings, std::string& bytes, std::string& note,
              std::string& error, VoiceFit* fit) {
    if (isSkeletonFile(e)) return makeSkeletonFile(e, bytes, error);
    if (isParticleFile(e)) return makeParticleFile(e, bytes, error);
    if (isFontFile(e)) return makeFontFile(e, bytes, error);
    switch (e.kind) {
        case assets::Kind::Picture:
            bytes = encodePng(drawPicture(e));
            return true;
        case assets::Kind::Voice:
            return makeVoice(e, settings, bytes, note, error, fit);
        case assets::Kind::Sound:
        case assets::Kind::Music:
            return makeSound(e, settings, bytes, note, error);
        default:
            break;
    }
    error = std::string("no writer for a ") + assets::kindName(e.kind);
    return false;
}

// Works on the given entries, whose pointers must stay valid until it returns. wholeManifest also
// clears away files of earlier runs that the manifest no longer names. Failures of single files
// are gathered in the report and do not stop the others.
GenerateReport generate(const std::vector<const assets::Entry*>& entries, const GenerateOptions& options,
                        bool wholeManifest) {
    const auto started = std::chrono::steady_clock::now();
    GenerateReport report;
    std::ostream* out = options.out;
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    // Asks whether the folder is there rather than whether it was created, so an existing folder
    // is fine. Without one, all entries count as failed.
    if (!fs::is_directory(options.outDir, ec)) {
        report.failed = int(entries.size());
        report.failures.push_back(options.outDir.string() + ": cannot make the folder");
        return report;
    }

    // These settings also enter the stamps: turning voices off changes a spoken clip's
    // dependencies to "silent", so it is made again.
    SoundSettings settings;
    settings.workDir = options.outDir / kWorkFolder;
    settings.voices = options.voices;
    settings.useTools = options.useTools;

    const fs::path stampPath = options.outDir / kStampFile;
    std::map<std::string, StampRecord> stamps = loadStamps(stampPath);

    // What needs writing: a new stamp, or a file that is gone or was changed since.
    std::vector<const assets::Entry*> work;
    // Runs parallel to `work`: the stamp at an index belongs to the entry at the same index, so
    // both must grow together.
    std::vector<std::string> workStamps;
    for (const assets::Entry* e : entries) {
        if (!safeFileName(e->file)) {
            ++report.failed;
            report.failures.push_back(e->file + ": not a plain file name inside the pack folder; skipped");
            continue;
        }
        const std::string stamp = stampOf(*e, settings);
        const fs::path path = options.outDir / e->file;
        auto it = stamps.find(e->file);
        // The stamp is compared first, and the disk is asked only when it matches. A missing file
        // makes file_size set `ec`, so it counts as out of date.
        bool current = !options.force && it != stamps.end() && it->second.stamp == stamp;
        if (current) {
            const uintmax_t size = fs::file_size(path, ec);
            current = !ec && size == it->second.size && modifiedTime(path) == it->second.modified;
        }
        if (current) {
            ++report.upToDate;
        } else {
            work.push_back(e);
            workStamps.push_back(stamp);
        }
    }
    // Files an earlier run wrote that nothing names any more.
    if (wholeManifest) {
        // Goes through the recorded names only, so files in the folder that this program did not
        // write are left alone. erase returns the next position, hence no step in the loop header.
        for (auto it = stamps.begin(); it != stamps.end();) {
            if (!assets::find(it->first)) {
                fs::remove(options.outDir / it->first, ec);
                ++report.removed;
                it = stamps.erase(it);
            } else {
                ++it;
            }
        }
    }

    if (out) {
        *out << "tilkoland-assets: " << options.outDir.string() << ": " << entries.size() << " files, " << work.size()
             << " to write\n";
        if (!work.empty()) {
            const Toolbox& t = toolbox();
            bool anyVoice = false, anySound = false;
            for (const assets::Entry* e : work) {
                anyVoice = anyVoice || e->kind == assets::Kind::Voice;
                anySound = anySound || e->kind == assets::Kind::Sound || e->kind == assets::Kind::Music;
            }
            if (anyVoice && !options.voices)
                *out << "  voices off: voice clips are short silences\n";
            else if (anyVoice && (t.espeak.empty() || !options.useTools))
                *out << "  espeak-ng is not installed: voice clips are short silences\n";
            if ((anyVoice || anySound) && (t.lame.empty() || !options.useTools))
                *out << "  lame is not installed: voice clips, sounds and music are short silences\n";
            if (!haveTextFont()) *out << "  no DejaVu font found: pictures carry no text and the fonts are not made\n";
        }
        out->flush();
    }

    // Order the work by cost and run it on the pool.
    std::vector<size_t> order(work.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cost(*work[a]) > cost(*work[b]); });

    std::mutex lock;
    std::condition_variable progress;
    // Taken without the mutex; `done`, `written` and the report are changed only while holding it
    // once the workers run.
    std::atomic<size_t> next{0};
    size_t done = 0;
    std::map<std::string, StampRecord> written;
    // hardware_concurrency may return 0 when the number is unknown, so at least one worker is
    // assumed. There are never more workers than files: 8 cores and 3 files give 3.
    int workers = options.jobs > 0 ? options.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::max(1, std::min<int>(workers, int(std::max<size_t>(1, work.size()))));

    auto worker = [&]() {
        for (;;) {
            // Each number is handed out once, so no two workers take the same file. A worker ends
            // when its number is past the last one.
            const size_t k = next.fetch_add(1);
            if (k >= order.size()) return;
            const assets::Entry& e = *work[order[k]];
            std::string bytes, note, error;
            VoiceFit fit;
            bool ok = false;
            // An exception leaving a thread's function would end the whole program, so it becomes
            // the failure of this one file.
            try {
                ok = makeFile(e, settings, bytes, note, error, &fit);
            } catch (const std::exception& ex) {
                error = ex.what();
            }
            StampRecord rec;
            if (ok) {
                const fs::path path = options.outDir / e.file;
                // The temporary file lies in the same folder, so the rename stays on one file
                // system and a half-written file does not appear under its real name.
                const fs::path tmp = options.outDir / ("." + e.file + ".part");
                std::ofstream f(tmp, std::ios::binary);
                f.write(bytes.data(), std::streamsize(bytes.size()));
                f.close();
                std::error_code wec;
                // Checked after close, because buffered data may fail to reach the disk only then.
                if (!f) {
                    ok = false, error = "cannot write " + tmp.string();
                } else {
                    fs::rename(tmp, path, wec);
                    if (wec) ok = false, error = "cannot write " + path.string() + ": " + wec.message();
                }
                if (ok) {
                    // The size and time are read from the file in its final place, as the next run
                    // will compare them with exactly that.
                    rec.stamp = workStamps[order[k]];
                    rec.size = fs::file_size(path, wec);
                    rec.modified = modifiedTime(path);
                } else {
                    fs::remove(tmp, wec);
                }
            }
            // Taken only after the file is made and written, so the slow part runs in parallel and
            // the lock is held just for the bookkeeping.
            std::lock_guard<std::mutex> g(lock);
            ++done;
            if (ok) {
                ++report.written;
                // Only successes are noted; a failed file keeps whatever record it had from an
                // earlier run.
                written[e.file] = rec;
                if (fit.rate > 0) report.spoken.push_back({e.file, e.maxSeconds, fit});
                if (note == "silent") (e.kind == assets::Kind::Voice ? report.silentVoices : report.silentSounds)++;
            } else {
                ++report.failed;
                report.failures.push_back(e.file + ": " + error);
            }
            progress.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < workers && !order.empty(); ++i) pool.emplace_back(worker);

    // Progress: a line that updates itself on a terminal, a line every tenth otherwise.
    const bool tty = out && (out == &std::cout) && isatty(STDOUT_FILENO);
    {
        // wait_for releases the lock while it waits, which lets the workers go on. With no work
        // the loop is not entered, so the divisions by the number of files are never by zero.
        std::unique_lock<std::mutex> g(lock);
        size_t shownTenth = 0;
        while (done < order.size()) {
            progress.wait_for(g, std::chrono::milliseconds(200));
            if (!out) continue;
            if (tty) {
                *out << "\r  [" << (done * 100 / order.size()) << "%] " << done << " of " << order.size() << " written"
                     << std::flush;
            } else if (done * 10 / order.size() > shownTenth) {
                // Whole tenths by integer division: 13 of 25 files give 130 / 25 = 5, shown as
                // 50%. Several tenths passed at once give a single line.
                shownTenth = done * 10 / order.size();
                *out << "  [" << shownTenth * 10 << "%] " << done << " of " << order.size() << " written\n"
                     << std::flush;
            }
        }
    }
    // After the joins no other thread uses the report or the records, so the lines below need no
    // lock.
    for (std::thread& t : pool) t.join();
    if (tty && !order.empty()) *out << "\n";

    // New records replace those of the same name; those of files that were current or not asked
    // for this time are kept.
    for (auto& [name, rec] : written) stamps[name] = rec;
    saveStamps(stampPath, stamps);
    // The writers' work folder may go only now that no worker can still be using it.
    fs::remove_all(settings.workDir, ec);

    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (out) {
        // Failures were added as the threads met them; sorting gives the same order from run to
        // run.
        std::sort(report.failures.begin(), report.failures.end());
        for (const std::string& f : report.failures) *out << "  failed: " << f << "\n";
        *out << "  " << report.written << " written, " << report.upToDate << " up to date";
        if (report.removed) *out << ", " << report.removed << " no longer named removed";
        if (report.failed) *out << ", " << report.failed << " failed";
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.2f", report.seconds);
        *out << " in " << secs << " s\n";
        printFits(*out, report.spoken);
        if (report.silentVoices || report.silentSounds)
            *out << "  stand-in silences: " << report.silentVoices << " "
                 << plural(report.silentVoices, "voice clip", "voice clips") << ", " << report.silentSounds << " "
                 << plural(report.silentSounds, "sound", "sounds") << "\n";
        out->flush();
    }
    return report;
}

}  // namespace gen
