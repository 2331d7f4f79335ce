// docs/trace.md is the trace's manual: every kind of event the tour's trace holds (and a trip
// to the background, which the tour does not take) is described there with every field it
// carries, and so is every global and node field of its dumps.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Scenarios.h"
#include "TestSupport.h"

using Json = scenario::Json;

namespace {

// The text of the section that starts with the heading `heading` ("## Event kinds"), up to
// the next heading of that level.
std::string section(const std::string& doc, const std::string& heading) {
    const size_t at = doc.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    const size_t end = doc.find("\n## ", at + heading.size() + 2);
    return doc.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The names in backticks in `text`.
std::set<std::string> quotedNames(const std::string& text) {
    std::set<std::string> out;
    static const std::regex name("`([A-Za-z0-9_.]+)`");
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) out.insert((*it)[1]);
    return out;
}

// The rows of the event-kind table: kind -> the fields its row names.
std::map<std::string, std::set<std::string>> kindTable(const std::string& doc) {
    std::map<std::string, std::set<std::string>> kinds;
    std::istringstream in(section(doc, "## Event kinds"));
    static const std::regex row(R"(^\| `([a-z_]+)` \|([^|]*)\|)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) kinds[m[1]] = quotedNames(m[2]);
    }
    return kinds;
}

void collectNodeFields(const Json& node, std::set<std::string>& fields) {
    for (auto it = node.begin(); it != node.end(); ++it) fields.insert(it.key());
    for (const Json& child : node["children"]) collectNodeFields(child, fields);
}

}  // namespace

TEST(TraceDoc, DescribesEveryEventKindFieldAndDumpFieldOfTheTour) {
    const std::string doc = testing_support::readFile(std::string(TILKO_SOURCE_DIR) + "/docs/trace.md");
    ASSERT_FALSE(doc.empty()) << "docs/trace.md is missing";
    const auto kinds = kindTable(doc);
    ASSERT_GE(kinds.size(), 15u) << "the event-kind table was not found";

    const std::string tour = testing_support::readFile(std::string(TILKO_SOURCE_DIR) + "/scripts/tour.txt");
    scenario::Trace run = scenario::play(tour + "\nbackground\nforeground\nframes 1\n");
    ASSERT_FALSE(run.events.empty());

    std::set<std::string> seenKinds, nodeFields, globals;
    for (const Json& e : run.events) {
        const std::string ev = e["ev"];
        seenKinds.insert(ev);
        auto row = kinds.find(ev);
        ASSERT_NE(row, kinds.end()) << "docs/trace.md does not describe the event kind " << ev;
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (it.key() == "t" || it.key() == "frame" || it.key() == "ev") continue;
            EXPECT_TRUE(row->second.count(it.key()))
                << "docs/trace.md does not name the field " << it.key() << " of " << ev;
        }
        if (ev == "dump") {
            for (auto it = e["globals"].begin(); it != e["globals"].end(); ++it) globals.insert(it.key());
            collectNodeFields(e["scene"], nodeFields);
        }
    }
    EXPECT_TRUE(seenKinds.count("dump") && seenKinds.count("background") && seenKinds.count("foreground"));

    const std::set<std::string> dumpDoc = quotedNames(section(doc, "## The dump"));
    for (const std::string& g : globals)
        EXPECT_TRUE(dumpDoc.count(g)) << "docs/trace.md does not name the global " << g;
    for (const std::string& f : nodeFields)
        EXPECT_TRUE(dumpDoc.count(f)) << "docs/trace.md does not name the node field " << f;
    // The common stamp and the number format have their own sections.
    const std::set<std::string> lines = quotedNames(section(doc, "## Lines"));
    for (const char* stamp : {"t", "frame", "ev"}) EXPECT_TRUE(lines.count(stamp)) << stamp;
    EXPECT_FALSE(section(doc, "## Numbers").empty());
}
