// The pack's texts in one language: what every voice clip says and the words drawn on the
// pictures (titles, buttons, signs), read from a table with one line a file.
//
// A table (tools/assets/texts/CODE.tsv) holds lines "file<TAB>text", keyed by the file name
// the game reads; a picture with several words has one column for each, in the order it
// draws them. Lines starting with "#" are notes; "@" lines are the language's settings: its
// name, the espeak-ng voice, the pitch and the normal speaking rate. The English table is the
// reference: every other table has the same keys with the same number of columns.
//
// The tables are built into the generator (so an installed generator needs no data files
// beside it); `--texts FILE` reads an edited table instead, for a reviewer trying out a
// correction. The pack is written in one table, chosen before the generator starts its
// workers (`useTable`) and read by the drawing and speaking code through `spoken` and `label`.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gen {

class TextTable {
public:
    /// Reads a table; false with the first problem ("line 12: ...") when it is malformed.
    bool parse(const std::string& data, std::string& error);

    /// The texts of a file (empty when the table has none).
    const std::vector<std::string>& texts(const std::string& file) const;
    bool has(const std::string& file) const { return _texts.count(file) != 0; }
    /// Every file the table has texts for, sorted.
    std::vector<std::string> files() const;

    std::string code;   // "en", "de", ... (the table's file name)
    std::string name;   // "@language": the language's own name
    std::string voice;  // "@voice": espeak-ng voice and variant ("de+f3")
    int pitch = 50;     // "@pitch": 0 to 99
    int rate = 165;     // "@rate": words a minute at the normal pace

private:
    std::map<std::string, std::vector<std::string>> _texts;
};

/// The tables built into the generator, English first.
const std::vector<TextTable>& builtInTables();
/// The built-in tables that cannot be read ("de.tsv: line 3: ..."); they are left out above.
std::vector<std::string> builtInTableProblems();
/// The built-in table of a language code, or null.
const TextTable* builtInTable(const std::string& code);
/// The reference table (English).
const TextTable& referenceTable();

/// How a table differs from the reference: the files it lacks, and the lines that are
/// wrong (a file the reference does not have, a picture with another number of words).
struct TableDifferences {
    std::vector<std::string> missing;
    std::vector<std::string> wrong;  // "file: what is wrong"
};
TableDifferences compareWithReference(const TextTable& table);

/// Makes `table` the one the pack is written in (call before generating; the table must
/// outlive the generation). The English table is used until then.
void useTable(const TextTable& table);
const TextTable& currentTable();

/// What a voice clip says in the pack's language ("" when the table has nothing for it).
const std::string& spoken(const std::string& file);
/// Word number `column` drawn on a picture in the pack's language ("" when none).
const std::string& label(const std::string& file, size_t column = 0);

}  // namespace gen
