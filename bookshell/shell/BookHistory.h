#pragma once
// The viewer's own list of the pages visited in a run; the browser's travel history is not used.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TBookHistory {
public:
    // URLs as the browser reports them, no two equal without regard to case.
    std::vector<std::string> History;
    int32_t HistoryIndex = -1;  // -1 while History is empty

    // Every navigation the browser starts: a known URL becomes current, a new one drops the
    // entries after the current one and is appended.
    void BeforeNavigate(std::string_view url);
    // Index of the first entry equal to url without regard to case, or -1.
    int IndexOf(std::string_view url) const;

    bool BackEnabled() const { return !History.empty() && HistoryIndex > 0; }
    bool ForwardEnabled() const { return !History.empty() && HistoryIndex < int32_t(History.size()) - 1; }
    // Only while the matching action is enabled.
    const std::string& BackURL() const { return History.at(size_t(HistoryIndex - 1)); }
    const std::string& ForwardURL() const { return History.at(size_t(HistoryIndex + 1)); }
};
