// tilkoland-assets: writes the placeholder asset pack, audits a pack, lists the manifest.
//
//   tilkoland-assets generate OUTDIR [--language CODE | --texts FILE] [--no-voices] [--force] [--jobs N]
//                                    [--group NAME]...
//   tilkoland-assets audit DIR [--group NAME]...
//   tilkoland-assets list [--language CODE | --texts FILE] [--group NAME]...
//   tilkoland-assets languages
//   tilkoland-assets icon FILE.png [SIZE]
//   tilkoland-assets words [--language CODE | --texts FILE] [--group NAME]...
//
// Exit status: generate 0 when every file was written, 1 when some failed; audit 0 when
// nothing is wrong, 1 otherwise; words 0 when every word is readable (4.5:1), 1 otherwise;
// 2 for bad arguments (with a usage message).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "AppIcon.h"
#include "Audit.h"
#include "Generator.h"
#include "PictureWords.h"
#include "Texts.h"
#include "core/AssetManifest.h"

namespace {

// Ends in the middle of a line on purpose: usage() appends the group names and the closing
// newline.
constexpr const char* kUsage =
    "usage: tilkoland-assets generate OUTDIR [--language CODE | --texts FILE] [--no-voices] [--force] [--jobs N]\n"
    "                                        [--group NAME]...\n"
    "       tilkoland-assets audit DIR [--group NAME]...\n"
    "       tilkoland-assets list [--language CODE | --texts FILE] [--group NAME]...\n"
    "       tilkoland-assets languages\n"
    "       tilkoland-assets icon FILE.png [SIZE]\n"
    "       tilkoland-assets words [--language CODE | --texts FILE] [--group NAME]...\n"
    "\n"
    "generate  writes the placeholder pack into OUTDIR; files that are up to date are left alone\n"
    "          --language CODE  the pack's language: its spoken clips and the words on its pictures\n"
    "                       (default en; `languages` lists them)\n"
    "          --texts FILE a text table of one's own (an edited copy of tools/assets/texts/CODE.tsv)\n"
    "          --no-voices  voice clips are short silences (quick)\n"
    "          --force      writes every file again\n"
    "          --jobs N     worker threads (default: one per core)\n"
    "audit     checks the pack in DIR against the game's manifest; exit status 0 when nothing is wrong\n"
    "list      prints the manifest: file, kind, group, picture size, longest playing time\n"
    "          (with a language, also what each clip says and the words on each picture)\n"
    "languages prints the languages a pack can be made in: code and name\n"
    "icon      writes the program's icon as a PNG file, SIZE pixels square (16 to 1024, default 256)\n"
    "words     prints every word and number drawn on the pack's pictures (in the language chosen as\n"
    "          for generate) with its colours and its contrast against what lies behind it; exit\n"
    "          status 0 when every one reaches 4.5\n"
    "--group   only the files of that group (repeatable): ";

// Returns the exit status for bad arguments, so callers can write "return usage(...)".
int usage(const std::string& problem) {
    std::cerr << "tilkoland-assets: " << problem << "\n" << kUsage;
    bool first = true;
    for (const std::string& g : assets::groups()) std::cerr << (first ? "" : ", ") << g, first = false;
    std::cerr << "\n";
    return 2;
}

// Empty strings and a jobs value of 0 mean that the option was not given.
struct Args {
    std::string command, dir, language, textsFile;
    bool noVoices = false, force = false;
    int jobs = 0;
    std::vector<std::string> groups;
};

// Parses the arguments; an empty string when they are good, else what is wrong.
std::string parse(int argc, char** argv, Args& a) {
    if (argc < 2) return "no command given";
    a.command = argv[1];
    // "icon" is not in this list because main handles it before parsing.
    if (a.command != "generate" && a.command != "audit" && a.command != "list" && a.command != "languages" &&
        a.command != "words")
        return "unknown command '" + a.command + "'";
    const auto known = assets::groups();
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option is tied to its commands in its own condition. Given to another command it
        // matches no branch here and ends at the unknown option message further down.
        if (arg == "--no-voices" && a.command == "generate") {
            a.noVoices = true;
        } else if (arg == "--language" && (a.command == "generate" || a.command == "words" || a.command == "list")) {
            // The value is whatever argument comes next, even one starting with "-"; only the end
            // of the line counts as a missing value.
            if (i + 1 >= argc) return "--language needs a language code";
            a.language = argv[++i];
            // The code is checked here, so main can dereference the result of the same lookup
            // without testing it.
            if (!gen::builtInTable(a.language)) {
                std::string codes;
                for (const gen::TextTable& t : gen::builtInTables()) codes += (codes.empty() ? "" : ", ") + t.code;
                return "no language '" + a.language + "' (there are: " + codes + ")";
            }
        } else if (arg == "--texts" && (a.command == "generate" || a.command == "words" || a.command == "list")) {
            if (i + 1 >= argc) return "--texts needs a table file";
            a.textsFile = argv[++i];
        } else if (arg == "--force" && a.command == "generate") {
            a.force = true;
        } else if (arg == "--jobs" && a.command == "generate") {
            if (i + 1 >= argc) return "--jobs needs a number";
            const std::string v = argv[++i];
            // The tests run from left to right, so stoi sees one to four digits and cannot throw.
            // "0" is refused, which leaves 0 free to mean that no number was given; the largest
            // value is 9999.
            if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1)
                return "--jobs needs a whole number from 1, not '" + v + "'";
            a.jobs = std::stoi(v);
        } else if (arg == "--group") {
            if (i + 1 >= argc) return "--group needs a group name";
            const std::string g = argv[++i];
            if (std::find(known.begin(), known.end(), g) == known.end()) return "unknown group '" + g + "'";
            // Naming a group twice does no harm, since selection only asks whether an entry's
            // group is in the list.
            a.groups.push_back(g);
        } else if (!arg.empty() && arg[0] == '-') {
            // Has to come after the known options and before the folder, or a mistyped option
            // would be taken for a folder name.
            return "unknown option '" + arg + "' for " + a.command;
        } else if (a.dir.empty() && a.command != "list" && a.command != "words") {
            // Only the first plain argument lands here; a second one is reported as unexpected.
            // For "languages" it is stored as well and refused after the loop.
            a.dir = arg;
        } else {
            return "unexpected argument '" + arg + "'";
        }
    }
    if (a.command == "languages" && (a.dir.size() || a.groups.size())) return "languages takes no arguments";
    if (a.command != "list" && a.command != "languages" && a.command != "words" && a.dir.empty())
        return a.command + " needs a folder";
    // Checked after the loop, so the order in which the two options were given does not matter.
    if (!a.language.empty() && !a.textsFile.empty()) return "--language and --texts name two tables: give one";
    return "";
}

// Keeps the manifest's order whatever the order of the --group options. The result points at the
// manifest's own entries rather than copying them.
std::vector<const assets::Entry*> selection(const Args& a) {
    std::vector<const assets::Entry*> out;
    for (const assets::Entry& e : assets::manifest())
        if (a.groups.empty() || std::find(a.groups.begin(), a.groups.end(), e.group) != a.groups.end())
            out.push_back(&e);
    return out;
}

// Reads a table of one's own: it must have the English table's files and words, and no
// others; a text it lacks is taken from the English table, with a warning.
bool readOwnTable(const std::string& path, gen::TextTable& table, std::string& problem) {
    // Binary mode hands the bytes over unchanged; the table parser deals with carriage returns
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return problem = "cannot read the table '" + path + "'", false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!table.parse(ss.str(), error)) return problem = path + ": " + error, false;
    // The code is the file name without folder and extension: "my/de.tsv" gives "de".
    table.code = std::filesystem::path(path).stem().string();
    const gen::TableDifferences d = gen::compareWithReference(table);
    // Collects every wrong line, one below the other, so a single run shows all there is to
    // correct. The caller must pass an empty problem, because the test after this loop takes any
    // text in it as a failure.
    for (const std::string& w : d.wrong) problem += (problem.empty() ? "" : "\n") + path + ": " + w;
    if (!problem.empty()) return false;
    for (const std::string& m : d.missing)
        std::cerr << "tilkoland-assets: " << path << ": no text for " << m << ", the English one is used\n";
    return true;
}

}  // namespace

// tilkoland-assets icon FILE.png [SIZE]: the program's icon, SIZE pixels square (default 256).
int iconCommand(int argc, char** argv) {
    // argc counts the program name and the word "icon", so 3 means a file name alone and 4 a file
    // name and a size.
    if (argc < 3 || argc > 4) return usage("icon needs a file name and, if wanted, a size");
    int size = 256;
    if (argc == 4) {
        const std::string v = argv[3];
        // As for --jobs, the digit and length tests come first so that stoi cannot throw; "0256"
        // passes and means 256.
        if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 16 ||
            std::stoi(v) > 1024)
            return usage("icon: the size is a whole number of pixels from 16 to 1024, not '" + v + "'");
        size = std::stoi(v);
    }
    std::string error;
    // A failed write gives 1, apart from the 2 that usage returns for bad arguments.
    if (!gen::writeAppIcon(argv[2], size, error)) {
        std::cerr << "tilkoland-assets: " << error << "\n";
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    // Has to run before parse, which would reject "icon" as an unknown command.
    if (argc >= 2 && std::string(argv[1]) == "icon") return iconCommand(argc, argv);
    Args a;
    const std::string problem = parse(argc, argv, a);
    if (!problem.empty()) return usage(problem);
    const auto entries = selection(a);

    if (a.command == "languages") {
        // A built-in table that could not be parsed does not appear in this list.
        for (const gen::TextTable& t : gen::builtInTables()) std::cout << t.code << "\t" << t.name << "\n";
        return 0;
    }

    // Declared at this level, not inside the block below, because useTable keeps its address and
    // the table is read until the command is done.
    gen::TextTable own;
    if (!a.textsFile.empty()) {
        std::string problem;
        if (!readOwnTable(a.textsFile, own, problem)) return usage(problem);
        gen::useTable(own);
    } else if (!a.language.empty()) {
        // Without either option nothing is set, and the texts come from the English table.
        gen::useTable(*gen::builtInTable(a.language));
    }

    if (a.command == "list") {
        // With a language, each file's texts follow: what a reviewer checks against its time.
        const bool texts = !a.language.empty() || !a.textsFile.empty();
        // One line a file with tabs between the fields. Size, time and texts are left out where
        // they do not apply, so a field's position in the line is not fixed.
        for (const assets::Entry* e : entries) {
            std::cout << e->file << "\t" << assets::kindName(e->kind) << "\t" << e->group;
            if (e->width) std::cout << "\t" << e->width << "x" << e->height;
            if (e->maxSeconds > 0) std::cout << "\tat most " << e->maxSeconds << " s";
            // Stops at the first empty label. Tables hold no empty columns, so a file with three
            // words prints columns 0 to 2 and ends at 3. Words taken from the English table are
            // printed like the others.
            for (size_t i = 0; texts && !gen::label(e->file, i).empty(); ++i)
                std::cout << "\t\"" << gen::label(e->file, i) << "\"";
            std::cout << "\n";
        }
        return 0;
    }

    std::error_code ec;
    if (a.command == "audit") {
        // With the error code overload a path that cannot be examined gives false instead of an
        // exception, and is reported like any other path that is no folder.
        if (!std::filesystem::is_directory(a.dir, ec)) return usage("'" + a.dir + "' is not a folder");
        const gen::AuditReport report = gen::audit(a.dir, entries);
        report.print(std::cout, a.dir);
        return report.clean() ? 0 : 1;
    }

    // A folder that does not exist yet is accepted; only an existing path of another kind is
    // refused. For "words" the folder is empty, which does not exist, so the test passes.
    if (std::filesystem::exists(a.dir, ec) && !std::filesystem::is_directory(a.dir, ec))
        return usage("'" + a.dir + "' is not a folder");
    if (a.command == "words") {
        const auto rows = gen::pictureWords(entries);
        gen::writePictureWords(std::cout, rows);
        // A contrast exactly at the limit counts as readable. All rows are printed first, so the
        // low ones can be found in the output.
        const auto low = std::count_if(rows.begin(), rows.end(),
                                       [](const gen::WordsRow& r) { return r.contrast < gen::kReadableContrast; });
        return low == 0 ? 0 : 1;
    }
    // Only "generate" gets this far, as every other command has returned by now.
    gen::GenerateOptions options;
    options.outDir = a.dir;
    options.voices = !a.noVoices;
    options.force = a.force;
    options.jobs = a.jobs;
    options.out = &std::cout;
    // The last argument is true when no --group was given, that is, when entries holds the whole
    // manifest.
    const gen::GenerateReport report = gen::generate(entries, options, a.groups.empty());
    return report.failed == 0 ? 0 : 1;
}
