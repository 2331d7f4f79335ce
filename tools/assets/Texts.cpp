/*
 * Reads tab-separated text tables and answers what a file says or shows in the chosen language.
 * The embedded tables are parsed together on first use and kept for the life of the program; one
 * that does not parse becomes a problem line instead of a table. useTable stores a pointer to the
 * chosen table, and lookups go through that table first and then the English one, so a missing
 * text costs a wrong language rather than a missing word. The choice has to be made before the
 * texts are read.
 */
#include "Texts.h"

#include <atomic>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace gen {

/// The tables of tools/assets/texts, built in (TextTables.cpp, written by the build from
/// the .tsv files): language code and the table's bytes, in the order of the codes.
std::vector<std::pair<std::string_view, std::string_view>> embeddedTables();

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    // The result has at least one element, which parse counts on for its key: "a" gives one part,
    // "a\t" gives "a" and an empty part.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \r") - a + 1);
}

// A whole number from "lo" to "hi", or false.
bool wholeNumber(const std::string& s, int lo, int hi, int& out) {
    // The limit of four digits comes before atoi, so the conversion cannot overflow. On false for
    // the range, out has already been written.
    if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(s.c_str());
    return out >= lo && out <= hi;
}

// An espeak-ng voice name with its variant: letters, digits and "-", "_", "+" only, so the
// table cannot hand the speech program an option of its own.
bool plainVoiceName(const std::string& s) {
    if (s.empty() || s.size() > 40 || s[0] == '-') return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '+'))
            return false;
    return true;
}

// Lookups return references, so a miss needs an object that outlives the call.
const std::vector<std::string> kNone;
const std::string kEmpty;

// Null until useTable is called; currentTable then answers with the English table. Only the
// address is kept, not a copy.
std::atomic<const TextTable*> gCurrent{nullptr};

}  // namespace

// Stops at the first problem with the lines before it already stored, so a caller drops the table
// on false.
bool TextTable::parse(const std::string& data, std::string& error) {
    _texts.clear();
    bool haveVoice = false;
    size_t lineNumber = 0, start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        // A last line without a newline ends at the end of the data; start then lies past it and
        // the loop stops.
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tabs are not trimmed, so a line holding only a tab is no blank line: it fails below for
        // its empty key. A "#" counts only as the very first character.
        if (trimmed(line).empty() || line[0] == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        std::vector<std::string> columns = splitTabs(line);
        const std::string key = trimmed(columns[0]);
        columns.erase(columns.begin());
        for (std::string& c : columns) c = trimmed(c);
        if (key.empty()) return error = where + "no file name before the tab", false;
        if (columns.empty()) return error = where + "'" + key + "' has no tab and no text after it", false;
        // Empty columns are refused, a trailing tab included, so an empty label can only mean that
        // there is no such column.
        for (const std::string& c : columns)
            if (c.empty()) return error = where + "'" + key + "' has an empty column", false;
        // A setting given twice takes the later value, while a file given twice is an error.
        if (key[0] == '@') {
            if (columns.size() != 1) return error = where + key + " takes one value", false;
            const std::string& v = columns[0];
            if (key == "@language") {
                name = v;
            } else if (key == "@voice") {
                if (!plainVoiceName(v)) return error = where + "'" + v + "' is not an espeak-ng voice name", false;
                voice = v, haveVoice = true;
            } else if (key == "@pitch") {
                if (!wholeNumber(v, 0, 99, pitch))
                    return error = where + "@pitch is a whole number from 0 to 99", false;
            } else if (key == "@rate") {
                if (!wholeNumber(v, 80, 400, rate))
                    return error = where + "@rate is a whole number of words a minute from 80 to 400", false;
            } else {
                return error = where + "unknown setting " + key, false;
            }
            continue;
        }
        // emplace leaves an existing entry alone and reports it through second; the key is copied,
        // so the message can still use it.
        if (!_texts.emplace(key, std::move(columns)).second)
            return error = where + "'" + key + "' is in the table twice", false;
    }
    // Pitch and rate may be left out and keep their defaults; voice and language have none.
    if (!haveVoice) return error = "the table names no @voice", false;
    if (name.empty()) return error = "the table names no @language", false;
    return true;
}

const std::vector<std::string>& TextTable::texts(const std::string& file) const {
    auto it = _texts.find(file);
    return it == _texts.end() ? kNone : it->second;
}

std::vector<std::string> TextTable::files() const {
    std::vector<std::string> out;
    for (const auto& [file, texts] : _texts) out.push_back(file);
    return out;
}

struct BuiltIn {
    std::vector<TextTable> tables;
    std::vector<std::string> problems;
};

const BuiltIn& builtIn() {
    // A static local is initialized once, even when several threads arrive together. The vector
    // does not change afterwards, so pointers to its tables stay valid.
    static const BuiltIn b = [] {
        BuiltIn out;
        for (const auto& [code, data] : embeddedTables()) {
            TextTable t;
            std::string error;
            if (!t.parse(std::string(data), error)) {
                out.problems.push_back(std::string(code) + ".tsv: " + error);
                continue;
            }
            t.code = std::string(code);
            // English goes to the front and the others keep their order: de, en, fr becomes en,
            // de, fr.
            if (t.code == "en")
                out.tables.insert(out.tables.begin(), std::move(t));
            else
                out.tables.push_back(std::move(t));
        }
        return out;
    }();
    return b;
}

const std::vector<TextTable>& builtInTables() { return builtIn().tables; }
std::vector<std::string> builtInTableProblems() { return builtIn().problems; }

const TextTable* builtInTable(const std::string& code) {
    for (const TextTable& t : builtInTables())
        if (t.code == code) return &t;
    return nullptr;
}

const TextTable& referenceTable() {
    // Stands in when the English table did not parse, so callers always get a reference.
    static const TextTable empty;
    const TextTable* en = builtInTable("en");
    return en ? *en : empty;
}

// Missing files and wrong lines are kept apart because a missing text can be taken from English,
// while a wrong line has no such remedy.
TableDifferences compareWithReference(const TextTable& table) {
    TableDifferences d;
    const TextTable& ref = referenceTable();
    for (const std::string& f : ref.files()) {
        if (!table.has(f))
            d.missing.push_back(f);
        else if (table.texts(f).size() != ref.texts(f).size())
            d.wrong.push_back(f + ": " + std::to_string(table.texts(f).size()) + " columns, the English table has " +
                              std::to_string(ref.texts(f).size()));
    }
    // The loop above walks the English files only, so extra files need this second pass.
    for (const std::string& f : table.files())
        if (!ref.has(f)) d.wrong.push_back(f + ": not a file of the English table");
    return d;
}

void useTable(const TextTable& table) { gCurrent.store(&table); }

const TextTable& currentTable() {
    const TextTable* t = gCurrent.load();
    return t ? *t : referenceTable();
}

// A text the pack's table lacks is taken from the English one, so a table under review
// still makes a whole pack.
const std::string& spoken(const std::string& file) { return label(file, 0); }

const std::string& label(const std::string& file, size_t column) {
    // The fallback works column by column: if the current table has one text and column 1 is asked
    // for, the English column 1 is returned when there is one.
    for (const TextTable* t : {&currentTable(), &referenceTable()}) {
        const std::vector<std::string>& texts = t->texts(file);
        if (column < texts.size()) return texts[column];
    }
    return kEmpty;
}

}  // namespace gen
