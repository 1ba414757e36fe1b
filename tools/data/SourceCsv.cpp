/*
 * Splits CSV text into rows of cells and finds cells by header name. Read loads a whole file, has
 * Parse cut it up, takes the first row as header and refuses rows of another length, so each row
 * it keeps has a cell for each header column.
 */
#include "SourceCsv.h"

#include <fstream>
#include <sstream>

namespace SourceCsv {

std::vector<std::vector<std::string>> Parse(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    // Tells a blank line from a row with empty cells: a line holding only "" gives one empty cell,
    // a blank line gives no row.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" reads as a"b. Commas and line
            // breaks are kept as text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as a single line end.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !cell.empty()) {
                row.push_back(std::move(cell));
                rows.push_back(std::move(row));
            }
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // Keeps the last row when the text has no final line break.
    if (any || !cell.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::string& Table::Cell(const std::vector<std::string>& row, const std::string& name) const {
    auto it = column.find(name);
    if (it == column.end()) throw std::runtime_error("no column " + name);
    return row.at(it->second);
}

Table Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    auto rows = Parse(ss.str());
    if (rows.empty()) throw std::runtime_error(file.string() + ": no header");
    Table t;
    t.header = std::move(rows.front());
    // If a header name occurs twice, the later column wins.
    for (std::size_t i = 0; i < t.header.size(); ++i) t.column[t.header[i]] = i;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() != t.header.size())
            throw std::runtime_error(file.string() + ": row " + std::to_string(r + 1) + " has " +
                                     std::to_string(rows[r].size()) + " cells, header " +
                                     std::to_string(t.header.size()));
        t.rows.push_back(std::move(rows[r]));
    }
    return t;
}

}  // namespace SourceCsv
