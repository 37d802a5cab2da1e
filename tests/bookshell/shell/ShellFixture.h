#pragma once
// Helpers of the window tests: books on disk, bounded waits, the error report, raw sockets.

#include "bookshell/container/BookWriter.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

struct TPage {
    std::string Name;
    std::string Content;
};

// Writes a book file (container only) into the test's temporary folder and returns its path.
QString WriteBook(const TBookLayout& header, const std::vector<TPage>& pages);
// A path that holds no book at all.
QString WriteFile(const std::string& bytes);

// Processes events until done() or the time is up; returns done().
bool WaitFor(const std::function<bool()>& done, int milliseconds = 15000);

// A port nothing listens on right now.
int FreePort();

// Status line of a GET over a fresh connection, or "" when the connection is refused.
std::string HttpGet(int port, const std::string& target);

struct TErrorReport {
    bool Shown = false;
    QString Title, Text;
    bool ErrorIcon = false;
};
// Runs action; an error report box that opens meanwhile is read and closed.
TErrorReport CatchErrorReport(const std::function<void()>& action);

// A small PNG picture, width x height.
std::string PngPicture(int width, int height);
