#include "data/TextLines.h"

namespace TextLines {

void ForEachLine(std::istream& in, const std::function<void(const std::string&)>& onLine) {
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        // A lone "\r" also ends a line.
        std::size_t start = 0;
        for (std::size_t cr; (cr = line.find('\r', start)) != std::string::npos; start = cr + 1) {
            if (cr + 1 == line.size()) break;  // "\r\n": the "\n" already ended it
            onLine(line.substr(start, cr - start));
        }
        std::string last = line.substr(start);
        if (!last.empty() && last.back() == '\r') last.pop_back();
        onLine(last);
    }
}

}  // namespace TextLines
