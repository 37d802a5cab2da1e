#include "bookshell/shell/BookHistory.h"

#include "common/Text.h"

// URLs from the engine are ASCII (everything else arrives percent-encoded), so folding A-Z is
// the whole of the locale's case rule that can apply.
int TBookHistory::IndexOf(std::string_view url) const {
    for (size_t i = 0; i < History.size(); ++i)
        if (SameText(History[i], url)) return int(i);
    return -1;
}

void TBookHistory::BeforeNavigate(std::string_view url) {
    if (int found = IndexOf(url); found >= 0) {
        HistoryIndex = found;
        return;
    }
    if (HistoryIndex >= 0 && HistoryIndex < int32_t(History.size()) - 1) History.resize(size_t(HistoryIndex) + 1);
    History.emplace_back(url);
    HistoryIndex = int32_t(History.size()) - 1;
}
