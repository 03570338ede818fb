/*
 * Turns CSV text into a short list of named fields. csvToFields() drives the work: it takes the
 * delimiter from the options or from detectDelimiter(), lets parseCsv() build the rows, derives
 * column names and then adds the row count, the column list and the cells of selected rows.
 * Running into the row or field limit is not an error; it sets the content's truncated flag and
 * keeps what was gathered so far.
 */
#include "nodes/file/CsvReader.h"

#include <algorithm>

namespace tvq::nodes {

// Counts candidates in the first non-blank line only, outside quotes; a line break inside quotes
// does not end it. Ties go to the earlier candidate in the order comma, semicolon, tab, pipe:
// "a;b;c,d" has two semicolons against one comma and gives ';'.
char detectDelimiter(const std::string& text) {
    bool inQuotes = false, contentSeen = false;
    std::size_t comma = 0, semicolon = 0, tab = 0, pipe = 0;
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            contentSeen = true;
            continue;
        }
        if (!inQuotes && (c == '\r' || c == '\n')) {
            if (contentSeen) break;
            continue;
        }
        contentSeen = true;
        if (inQuotes) continue;
        if (c == ',') ++comma;
        else if (c == ';') ++semicolon;
        else if (c == '\t') ++tab;
        else if (c == '|') ++pipe;
    }
    char choice = ',';
    std::size_t best = comma;
    if (semicolon > best) { choice = ';'; best = semicolon; }
    if (tab > best) { choice = '\t'; best = tab; }
    if (pipe > best) { choice = '|'; best = pipe; }
    return best == 0 ? ',' : choice;
}

bool parseCsv(const std::string& text, char delimiter, std::vector<CsvRow>& table, bool& truncated,
              std::string& error) {
    table.clear();
    truncated = false;
    std::string field;
    CsvRow row;
    bool inQuotes = false, fieldQuoted = false, rowQuoted = false;
    auto endField = [&] {
        if (row.size() < kCsvMaxFieldsPerRow) row.push_back(field);
        field.clear();
        if (fieldQuoted) rowQuoted = true;
        fieldQuoted = false;
    };
    auto endRow = [&] {
        // A blank line arrives here as one empty unquoted field and is dropped, while a line
        // holding just "" counts as a row.
        if (!(row.size() == 1 && row[0].empty() && !rowQuoted)) table.push_back(std::move(row));
        row.clear();
        rowQuoted = false;
    };
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Tested only while text remains, so the table can hold 100001 rows, a header plus 100000,
        // before the rest is cut.
        if (table.size() > kCsvMaxRows) {
            truncated = true;
            break;
        }
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.push_back(c);
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; anywhere else it is ordinary
        // text.
        if (c == '"' && field.empty() && !fieldQuoted) {
            inQuotes = true;
            fieldQuoted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == '\r' || c == '\n') {
            endField();
            endRow();
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        } else {
            field.push_back(c);
        }
    }
    if (inQuotes) {
        if (truncated) return true;
        error = "unterminated quoted field";
        return false;
    }
    // Flushes a last line that has no line break; after a final break all three conditions are
    // false, so no extra row appears.
    if (!truncated && (!field.empty() || fieldQuoted || !row.empty())) {
        endField();
        endRow();
    }
    return true;
}

bool csvToFields(const std::string& text, const FileOptions& options, FileContent& content, std::string& error) {
    const char delimiter = options.delimiter != 0 ? options.delimiter : detectDelimiter(text);
    std::vector<CsvRow> table;
    bool truncated = false;
    if (!parseCsv(text, delimiter, table, truncated, error)) return false;
    if (truncated) content.truncated = true;

    std::size_t count = 0;
    for (const auto& row : table) count = std::max(count, row.size());

    std::vector<std::string> names;
    names.reserve(count);
    std::unordered_map<std::string, int> counters;
    for (std::size_t i = 1; i <= count; ++i) {
        std::string name;
        if (options.header && !table.empty() && table[0].size() >= i && !trimBlank(table[0][i - 1]).empty())
            name = fieldKey(table[0][i - 1]);
        else
            name = "col" + std::to_string(i);
        names.push_back(uniqueName(counters, name));
    }
    // h is 1 only for a non-empty table, so the subtraction below cannot wrap around.
    const std::size_t h = (options.header && !table.empty()) ? 1 : 0;
    const std::size_t dataRows = table.size() - h;

    addField(content, "rowCount", std::to_string(dataRows));
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) joined += ',';
        joined += names[i];
    }
    addField(content, "columns", joined);

    if (dataRows == 0 || count == 0) return true;
    // dataRow counts from 1 after the header; rows shorter than the widest one yield empty cells.
    auto cell = [&](std::size_t dataRow, std::size_t column) -> const std::string& {
        static const std::string empty;
        const CsvRow& row = table[h + dataRow - 1];
        return column < row.size() ? row[column] : empty;
    };
    auto emitRow = [&](const std::string& prefix, std::size_t dataRow) {
        for (std::size_t c = 0; c < count; ++c) {
            if (fieldsFull(content)) {
                content.truncated = true;
                return false;
            }
            addField(content, prefix + names[c], cell(dataRow, c));
        }
        return true;
    };
    // The first and last rows go in before the listing so that they survive the field limit. With
    // 100 columns, 2 + 200 fields are used up here, and the listing stops within row 98.
    if (!emitRow("first/", 1)) return true;
    if (!emitRow("last/", dataRows)) return true;
    const std::size_t listed = std::min(dataRows, kCsvListedRows);
    for (std::size_t r = 1; r <= listed; ++r)
        if (!emitRow("rows/" + std::to_string(r) + "/", r)) return true;
    return true;
}

} // namespace tvq::nodes
