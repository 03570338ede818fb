/*
 * Checks how CSV text becomes an ordered list of path/value fields. Tests of the finished result
 * go through parseCsvText and look fields up by path, while delimiter detection and the row limits
 * call detectDelimiter and parseCsv directly. The row table and the field list have separate
 * limits, and either one can mark the result as truncated.
 */
#include "nodes/file/CsvReader.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A delimiter of 0 leaves the choice to the parser, which is how the semicolon text in kWorked
// parses without naming one.
FileParseResult parseCsvText(const std::string& text, bool header = true, char delimiter = 0) {
    FileOptions o;
    o.header = header;
    o.delimiter = delimiter;
    return parseFileContent(text, kFormatCsv, o);
}

Fields fieldsOf(const FileParseResult& r) {
    Fields out;
    for (const auto& f : r.content.fields) out.emplace_back(f.path, f.value);
    return out;
}

// The <missing> marker keeps an absent path apart from a field whose value is empty.
std::string value(const FileParseResult& r, const std::string& path) {
    const auto it = r.content.fieldIndex.find(path);
    return it == r.content.fieldIndex.end() ? "<missing>" : r.content.fields[it->second].value;
}

const char* kWorked = "Artist;Title;Year\r\n\"Band, A\";\"Say \"\"Hi\"\"\";2020\r\nBand B;Song;\r\n";

} // namespace

TEST(CsvReader, WorkedExampleWithHeader) {
    const auto r = parseCsvText(kWorked);
    ASSERT_TRUE(r.ok) << r.error;
    // Compared as a vector, so order counts too: totals, first row, last row, then the numbered
    // rows. Numbering starts at 1 and skips the header.
    const Fields expected = {
        {"rowCount", "2"},          {"columns", "Artist,Title,Year"}, {"first/Artist", "Band, A"},
        {"first/Title", "Say \"Hi\""}, {"first/Year", "2020"},          {"last/Artist", "Band B"},
        {"last/Title", "Song"},     {"last/Year", ""},                {"rows/1/Artist", "Band, A"},
        {"rows/1/Title", "Say \"Hi\""}, {"rows/1/Year", "2020"},       {"rows/2/Artist", "Band B"},
        {"rows/2/Title", "Song"},   {"rows/2/Year", ""},
    };
    EXPECT_EQ(fieldsOf(r), expected);
}

TEST(CsvReader, WorkedExampleWithoutHeader) {
    // Without a header the first line is data, so three rows are counted and Band B moves from
    // rows/2 to rows/3.
    const auto r = parseCsvText(kWorked, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(value(r, "rowCount"), "3");
    EXPECT_EQ(value(r, "columns"), "col1,col2,col3");
    EXPECT_EQ(value(r, "first/col1"), "Artist");
    EXPECT_EQ(value(r, "first/col3"), "Year");
    EXPECT_EQ(value(r, "last/col1"), "Band B");
    EXPECT_EQ(value(r, "rows/3/col2"), "Song");
}

TEST(CsvReader, DelimiterChoice) {
    // The highest count outside quotes on the first non-blank line wins. A tie (one semicolon, one
    // comma) and a line with no candidate both give a comma. A line break inside quotes does not
    // end the line, so the sixth case counts two semicolons and no commas.
    const std::pair<std::string, char> cases[] = {
        {"a;b,c\n", ','},  {"\n\na;b;c\n", ';'}, {"a\tb|c|d\n", '|'}, {"abc\n", ','},
        {"\"a;b;c\",d\n", ','}, {"\"x\ny,z,w\";q;r\n", ';'}, {"a\tb\tc\n", '\t'},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(detectDelimiter(text), expected) << text;
}

TEST(CsvReader, EdgeCases) {
    auto r = parseCsvText("a,b");
    EXPECT_EQ(fieldsOf(r), (Fields{{"rowCount", "0"}, {"columns", "a,b"}}));

    r = parseCsvText("h1\tx|h2|h3\n1|2|3\n");
    EXPECT_EQ(value(r, "columns"), "h1_x,h2,h3");

    // Blank names become col plus their position, and a repeated name gets a #2 suffix, so paths
    // stay distinct.
    r = parseCsvText("a,,a, ,,\n1,2,3,4,5,6\n");
    EXPECT_EQ(value(r, "columns"), "a,col2,a#2,col4,col5,col6");

    // Short rows are padded with empty values; a longer row adds a generated column, here col3
    // from the second data row.
    r = parseCsvText("a,b\n1\n1,2,3\n");
    EXPECT_EQ(value(r, "columns"), "a,b,col3");
    EXPECT_EQ(value(r, "first/b"), "");
    EXPECT_EQ(value(r, "last/col3"), "3");

    // A quoted empty cell makes a row, but the bare empty line after it does not.
    r = parseCsvText("h\n\"\"\n\n");
    EXPECT_EQ(value(r, "rowCount"), "1");
    EXPECT_EQ(value(r, "first/h"), "");

    r = parseCsvText("h\n\"multi\nline\",x\n");
    EXPECT_EQ(value(r, "first/h"), "multi\nline");

    // A quote in the middle of an unquoted cell is literal; text after a closing quote is joined
    // to the cell.
    r = parseCsvText("h\nab\"c\n\"ab\"c\n");
    EXPECT_EQ(value(r, "first/h"), "ab\"c");
    EXPECT_EQ(value(r, "last/h"), "abc");

    r = parseCsvText("h\n  \n");
    EXPECT_EQ(value(r, "rowCount"), "1");
    EXPECT_EQ(value(r, "first/h"), "  ");
}

TEST(CsvReader, UnterminatedQuoteFailsWithoutFields) {
    const auto r = parseCsvText("a,b\n\"open,1\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "invalid CSV: unterminated quoted field");
    // A parse failure yields no partial fields, yet the decoded text is kept.
    EXPECT_TRUE(r.content.fields.empty());
    EXPECT_EQ(r.content.text, "a,b\n\"open,1\n");
}

TEST(CsvReader, FieldsPerRowLimit) {
    std::string line;
    for (int i = 1; i <= 520; ++i) line += (i > 1 ? "," : "") + std::to_string(i);
    std::vector<CsvRow> table;
    bool truncated = false;
    std::string error;
    // Cells past the 512th are dropped without setting the truncated flag, which here reports on
    // rows.
    ASSERT_TRUE(parseCsv(line + "\n", ',', table, truncated, error));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].size(), 512u);
    EXPECT_EQ(table[0].back(), "512");
    EXPECT_FALSE(truncated);
}

TEST(CsvReader, ManyRows) {
    std::string text = "n\n";
    for (int i = 1; i <= 150; ++i) text += std::to_string(i) + "\n";
    const auto r = parseCsvText(text);
    EXPECT_EQ(value(r, "rowCount"), "150");
    EXPECT_EQ(value(r, "last/n"), "150");
    // Numbered rows stop at 100, while rowCount and last still cover the whole table.
    EXPECT_EQ(value(r, "rows/100/n"), "100");
    EXPECT_EQ(value(r, "rows/101/n"), "<missing>");
}

TEST(CsvReader, RowLimitSetsTruncated) {
    std::string text;
    text.reserve(100005 * 2);
    for (int i = 0; i < 100005; ++i) text += "x\n";
    std::vector<CsvRow> table;
    bool truncated = false;
    std::string error;
    ASSERT_TRUE(parseCsv(text, ',', table, truncated, error));
    EXPECT_TRUE(truncated);
    // The table keeps 100001 rows, enough for a header plus 100000 data rows.
    EXPECT_EQ(table.size(), 100001u);
    const auto r = parseCsvText(text);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.content.truncated);
}

TEST(CsvReader, WideTableReachesFieldLimit) {
    std::string header, row;
    for (int c = 1; c <= 99; ++c) {
        header += (c > 1 ? "," : "") + std::string("c") + std::to_string(c);
        row += (c > 1 ? "," : "") + std::to_string(c);
    }
    std::string text = header + "\n";
    for (int r = 0; r < 100; ++r) text += row + "\n";
    const auto r = parseCsvText(text);
    ASSERT_TRUE(r.ok);
    // Two totals, 99 first, 99 last and 100 * 99 numbered cells would make 10100 fields, so the
    // list stops at 10000.
    EXPECT_EQ(r.content.fields.size(), 10000u);
    EXPECT_TRUE(r.content.truncated);
}
