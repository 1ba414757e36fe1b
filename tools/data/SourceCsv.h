#pragma once
// Reading of the committed CSV sources (RFC 4180: quoted cells may hold commas and quotes).
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace SourceCsv {

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::map<std::string, std::size_t> column;  // header name -> index

    // The cell of `row` under `name`; throws when the column is missing.
    const std::string& Cell(const std::vector<std::string>& row, const std::string& name) const;
};

// Throws std::runtime_error with the file name on a missing file or a ragged row.
Table Read(const std::filesystem::path& file);
std::vector<std::vector<std::string>> Parse(const std::string& text);

}  // namespace SourceCsv
