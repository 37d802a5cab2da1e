#pragma once
// What a page button's Autonom opens: the program folder's path to a program or a document.
// A program is started on its own, with the program folder as its working folder; anything else
// goes to the desktop's opener. The path is never given to a shell.

#include "common/WinPath.h"

#include <QByteArray>

#include <string>

// Longer paths (program folder and name together, in characters) are refused, as the fixed
// buffer of the projects' platform refused them.
constexpr size_t MaxShellPathLength = 253;

enum class TShellOpenKind { Refused, Program, Document };

struct TShellOpenTarget {
    TShellOpenKind Kind = TShellOpenKind::Refused;
    std::string Path;  // the real path
};

// Autonom is stored in code page 1251. ".." may lead out of the program folder, to a sibling
// folder of the project; letter case and '\' as for every project path.
TShellOpenTarget ResolveShellOpen(const TProgramFolder& folder, const QByteArray& autonom);

// Starts the program detached, in workingFolder, with no arguments; false when it cannot start.
bool StartProgramDetached(const std::string& path, const std::string& workingFolder);
