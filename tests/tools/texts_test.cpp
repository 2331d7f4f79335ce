// The pack's text tables: each language's table against the English one and the game's
// manifest, the number words every language's clips must say, and how a table is read.
#include "Texts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Programs.h"
#include "core/AssetManifest.h"

namespace {

// The twenty number words of each language, written here apart from the tables: a number
// clip must say exactly its number, and the counting banner must show that word.
const std::map<std::string, std::vector<std::string>> kNumberWords = {
    {"en",
     {"one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",     "ten",
      "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"}},
    {"de",
     {"eins", "zwei",  "drei",     "vier",     "fünf",     "sechs",    "sieben",   "acht",     "neun",     "zehn",
      "elf",  "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn", "zwanzig"}},
    {"fr", {"un",   "deux",  "trois",  "quatre",   "cinq",   "six",   "sept",     "huit",     "neuf",     "dix",
            "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf", "vingt"}},
    {"es",
     {"uno",  "dos",  "tres",  "cuatro",  "cinco",  "seis",      "siete",      "ocho",      "nueve",      "diez",
      "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho", "diecinueve", "veinte"}},
    {"it", {"uno",      "due",    "tre",         "quattro",  "cinque",     "sei",     "sette",
            "otto",     "nove",   "dieci",       "undici",   "dodici",     "tredici", "quattordici",
            "quindici", "sedici", "diciassette", "diciotto", "diciannove", "venti"}},
    // Brazilian Portuguese: "quatorze", "dezesseis", "dezessete", "dezenove".
    {"pt-br",
     {"um",   "dois", "três",  "quatro",   "cinco",  "seis",      "sete",      "oito",    "nove",     "dez",
      "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove", "vinte"}},
    // "één", not the article "een".
    {"nl",
     {"één", "twee",   "drie",    "vier",     "vijf",     "zes",     "zeven",     "acht",     "negen",     "tien",
      "elf", "twaalf", "dertien", "veertien", "vijftien", "zestien", "zeventien", "achttien", "negentien", "twintig"}},
    {"pl", {"jeden",      "dwa",        "trzy",         "cztery",      "pięć",           "sześć",      "siedem",
            "osiem",      "dziewięć",   "dziesięć",     "jedenaście",  "dwanaście",      "trzynaście", "czternaście",
            "piętnaście", "szesnaście", "siedemnaście", "osiemnaście", "dziewiętnaście", "dwadzieścia"}},
    {"tr", {"bir",    "iki",    "üç",    "dört",    "beş",    "altı",    "yedi",    "sekiz",    "dokuz",    "on",
            "on bir", "on iki", "on üç", "on dört", "on beş", "on altı", "on yedi", "on sekiz", "on dokuz", "yirmi"}},
};

// Gives "7.mp3" for 7. The object clip of the same number is "7_1.mp3" and its counting banner
// "count_7_2.png".
std::string numberClip(int n) { return std::to_string(n) + ".mp3"; }

// The text without the end punctuation a clip may carry ("eins!" says "eins").
std::string bare(std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == '!')) s.pop_back();
    // Marks inside the text stay, and a text made of nothing but marks comes back empty, which
    // equals no number word.
    return s;
}

// Checks both directions: from the manifest's voice clips to what is spoken for them, then from
// the files the English table names back to the manifest.
TEST(TextTables, EnglishCoversEveryVoiceClipAndNamesOnlyFilesOfTheGame) {
    const gen::TextTable& en = gen::referenceTable();
    ASSERT_EQ(en.code, "en");
    // spoken() answers from the table in use, so this loop relies on no other test leaving a
    // different table behind.
    for (const assets::Entry& e : assets::manifest()) {
        if (e.kind == assets::Kind::Voice) {
            EXPECT_FALSE(gen::spoken(e.file).empty()) << e.file << " says nothing";
        }
    }
    for (const std::string& f : en.files()) {
        const assets::Entry* e = assets::find(f);
        // A fatal check, because the entry is dereferenced right below.
        ASSERT_NE(e, nullptr) << f << " is not a file of the game";
        EXPECT_TRUE(e->kind == assets::Kind::Voice || e->kind == assets::Kind::Picture) << f;
        // The limit of one text is for clips alone: a picture may have several columns, one for
        // each label drawn on it.
        if (e->kind == assets::Kind::Voice) {
            EXPECT_EQ(en.texts(f).size(), 1u) << f << ": a clip says one text";
        }
    }
}

TEST(TextTables, EveryLanguageHasTheEnglishFilesAndWordsAndNothingElse) {
    // Each problem is a failure of its own that does not end the test, so one run reports them
    // all.
    for (const std::string& p : gen::builtInTableProblems()) ADD_FAILURE() << p;
    std::set<std::string> codes;
    for (const gen::TextTable& t : gen::builtInTables()) {
        SCOPED_TRACE(t.code);
        // insert() gives false for a code already seen, so two tables with the same code fail
        // here.
        EXPECT_TRUE(codes.insert(t.code).second);
        const gen::TableDifferences d = gen::compareWithReference(t);
        // The message is built only when the check fails, so front() is never called on an empty
        // list. The same holds for the next line.
        EXPECT_TRUE(d.missing.empty()) << d.missing.size() << " missing, first " << d.missing.front();
        EXPECT_TRUE(d.wrong.empty()) << d.wrong.front();
        EXPECT_FALSE(t.name.empty());
        EXPECT_FALSE(t.voice.empty());
    }
    EXPECT_EQ(gen::builtInTables().front().code, "en");
    // Finds a language that has number words above but no table. The opposite gap, a table without
    // number words, stops the next test.
    for (const auto& [code, words] : kNumberWords) EXPECT_TRUE(codes.count(code)) << code << " is not built in";
}

TEST(TextTables, NumberClipsAndTheCountingBannerSayTheLanguagesNumberWords) {
    for (const gen::TextTable& t : gen::builtInTables()) {
        SCOPED_TRACE(t.code);
        auto words = kNumberWords.find(t.code);
        ASSERT_NE(words, kNumberWords.end()) << "the test has no number words for " << t.code;
        for (int n = 1; n <= 20; ++n) {
            // The words are stored from index 0, so 1 is at words[0] and 20 at words[19]. A list
            // shorter than twenty would be read past its end.
            const std::string& word = words->second[n - 1];
            // Must be fatal: the next line reads element 0, which an empty list does not have.
            ASSERT_EQ(t.texts(numberClip(n)).size(), 1u) << n;
            // Only the clip goes through bare(): a clip "eins!" passes for "eins", while a banner
            // "eins!" would fail, as its text is compared exactly.
            EXPECT_EQ(bare(t.texts(numberClip(n))[0]), word) << "clip of " << n;
            ASSERT_EQ(t.texts("count_" + std::to_string(n) + "_2.png").size(), 1u) << n;
            EXPECT_EQ(t.texts("count_" + std::to_string(n) + "_2.png")[0], word) << "banner of " << n;
        }
    }
}

// The object clip of n says n and then its things: it starts with n's number word, or with
// the form the number takes before its noun in that language.
TEST(TextTables, ObjectClipsStartWithTheirNumber) {
    // Holds only the forms that differ from kNumberWords. German 1 must start with "eine" instead
    // of "eins", while French has no entry because "un" serves for both.
    const std::map<std::string, std::map<int, std::string>> beforeANoun = {
        {"de", {{1, "eine"}}},    {"es", {{1, "un"}}},    {"it", {{1, "un"}}},
        {"pt-br", {{2, "duas"}}}, {"pl", {{1, "jedno"}}},
    };
    for (const gen::TextTable& t : gen::builtInTables()) {
        SCOPED_TRACE(t.code);
        auto words = kNumberWords.find(t.code);
        ASSERT_NE(words, kNumberWords.end());
        for (int n = 1; n <= 20; ++n) {
            // A copy, since the next lines may replace it with the form used before a noun.
            std::string number = words->second[n - 1];
            auto forms = beforeANoun.find(t.code);
            if (forms != beforeANoun.end() && forms->second.count(n)) number = forms->second.at(n);
            const std::vector<std::string>& texts = t.texts(std::to_string(n) + "_1.mp3");
            ASSERT_EQ(texts.size(), 1u) << n;
            // rfind() with position 0 can match only at the start of the text. The added space
            // makes the word end there: without it "sixteen ..." would pass as the clip of 6.
            EXPECT_EQ(texts[0].rfind(number + " ", 0), 0u) << "object clip of " << n << ": " << texts[0];
            // Asks for at least one character after the number and its space, so "one " alone
            // fails: its size 4 is not above 3 + 1.
            EXPECT_GT(texts[0].size(), number.size() + 1) << "object clip of " << n << " names no things";
        }
    }
}

// Each table's voice is one the machine's espeak-ng has (a misspelt voice fails every clip).
TEST(TextTables, EveryVoiceIsOneEspeakHas) {
    if (gen::toolbox().espeak.empty()) GTEST_SKIP() << "espeak-ng is not installed";
    for (const gen::TextTable& t : gen::builtInTables()) {
        // "-q" keeps espeak-ng from making any sound, and "--" ends its options, so "1" is taken
        // as the text to speak.
        const gen::RunResult r = gen::runProgram({gen::toolbox().espeak, "-q", "-v", t.voice, "--", "1"}, 30);
        EXPECT_EQ(r.exitCode, 0) << t.code << ": " << t.voice << ": " << r.output;
    }
}

// Puts a small table in use that has one clip and one picture, then asks for texts it has, a text
// only English has and a file neither has.
TEST(TextTables, TheCurrentTableIsUsedAndAMissingTextComesFromEnglish) {
    gen::TextTable t;
    std::string error;
    ASSERT_TRUE(t.parse("@language\tTest\n@voice\tde+f3\n1.mp3\teins\nbtn_hold_for.png\tHalten\tnur Große\n", error))
        << error;
    gen::useTable(t);
    EXPECT_EQ(gen::spoken("1.mp3"), "eins");
    // Columns count from 0, so 1 is the second text of the line, after "Halten".
    EXPECT_EQ(gen::label("btn_hold_for.png", 1), "nur Große");
    EXPECT_EQ(gen::spoken("2.mp3"), "two");
    EXPECT_EQ(gen::label("no_such_file.png"), "");
    // The table in use outlives this test, so English is put back for whatever runs later in the
    // same process. The check below shows that the switch took effect.
    gen::useTable(gen::referenceTable());
    EXPECT_EQ(gen::spoken("1.mp3"), "one");
}

TEST(TextTables, ReadingATable) {
    struct Case {
        const char* name;
        std::string data;
        std::string error;  // "" when it reads
    };
    const std::string head = "@language\tX\n@voice\ten+f3\n";
    const std::vector<Case> cases = {
        {"notes, blank lines and CRLF", head + "# a note\r\n\r\n1.mp3\tone\r\n", ""},
        {"settings", head + "@pitch\t60\n@rate\t150\n", ""},
        {"no tab", head + "1.mp3 one\n", "line 3: '1.mp3 one' has no tab and no text after it"},
        {"empty column", head + "bg_for_parents.png\tA\t\tC\n", "line 3: 'bg_for_parents.png' has an empty column"},
        {"twice", head + "1.mp3\tone\n1.mp3\tuno\n", "line 4: '1.mp3' is in the table twice"},
        {"no name", head + "\tone\n", "line 3: no file name before the tab"},
        {"unknown setting", head + "@speed\t3\n", "line 3: unknown setting @speed"},
        {"pitch out of range", head + "@pitch\t120\n", "line 3: @pitch is a whole number from 0 to 99"},
        {"rate not a number", head + "@rate\tfast\n",
         "line 3: @rate is a whole number of words a minute from 80 to 400"},
        // The voice reaches espeak-ng as an argument: it must not be able to be an option.
        {"voice that is an option", "@language\tX\n@voice\t--stdout\n",
         "line 2: '--stdout' is not an espeak-ng voice name"},
        {"voice with a space", "@language\tX\n@voice\ten f3\n", "line 2: 'en f3' is not an espeak-ng voice name"},
        {"no voice", "@language\tX\n1.mp3\tone\n", "the table names no @voice"},
        {"no language", "@voice\ten\n", "the table names no @language"},
    };
    // Each case starts with a fresh table and an empty error, so nothing read by one case can
    // reach the next. A table that reads must also leave the error empty.
    for (const Case& c : cases) {
        gen::TextTable t;
        std::string error;
        const bool ok = t.parse(c.data, error);
        EXPECT_EQ(ok, c.error.empty()) << c.name << ": " << error;
        EXPECT_EQ(error, c.error) << c.name;
    }
    gen::TextTable t;
    std::string error;
    ASSERT_TRUE(t.parse(head + "1.mp3\t  one \n", error));
    EXPECT_EQ(t.texts("1.mp3"), std::vector<std::string>{"one"}) << "spaces around a text are not spoken";
}

TEST(TextTables, DifferencesFromTheEnglishTable) {
    gen::TextTable t;
    std::string error;
    ASSERT_TRUE(t.parse("@language\tX\n@voice\ten\n1.mp3\tone\nbg_for_parents.png\tA\tB\nextra.mp3\tx\n", error));
    const gen::TableDifferences d = gen::compareWithReference(t);
    // Two English files are present here, "1.mp3" and "bg_for_parents.png", hence the 2. A file
    // with the wrong number of columns counts as wrong, not as missing, and "extra.mp3" does not
    // change the count.
    EXPECT_EQ(d.missing.size(), gen::referenceTable().files().size() - 2);
    // The vectors are compared element by element, so the order of the messages matters as well as
    // their wording.
    EXPECT_EQ(d.wrong, (std::vector<std::string>{"bg_for_parents.png: 2 columns, the English table has 3",
                                                 "extra.mp3: not a file of the English table"}));
}

}  // namespace
