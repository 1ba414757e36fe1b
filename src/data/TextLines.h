#pragma once
// Line splitting of text files: "\n", "\r\n" and "\r" all end a line; a UTF-8 byte-order
// mark at the start is dropped.
#include <functional>
#include <istream>
#include <string>

namespace TextLines {

void ForEachLine(std::istream& in, const std::function<void(const std::string&)>& onLine);

}  // namespace TextLines
