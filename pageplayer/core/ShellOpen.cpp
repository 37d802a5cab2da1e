/*
 * Turns the name stored with a button into a path under the program folder, and tells programs
 * from documents by whether the file is regular and executable. Starting a program is a separate
 * step that takes the resolved path.
 */
#include "pageplayer/core/ShellOpen.h"

#include "common/CodePage.h"
#include "common/Files.h"

#include <QProcess>
#include <QString>

#include <unistd.h>

namespace {

constexpr int NameCodePage = 1251;

// A regular file the user may run; folders and documents are for the desktop's opener.
bool IsProgram(const std::string& path) { return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0; }

}  // namespace

TShellOpenTarget ResolveShellOpen(const TProgramFolder& folder, const QByteArray& autonom) {
    const std::string name = ToUtf8(std::string_view(autonom.constData(), size_t(autonom.size())), NameCodePage);
    const QString formed = QString::fromStdString(folder.Path() + name);
    // An empty name would stand for the folder itself. Length is counted in code points of the
    // joined path, before it is resolved.
    if (name.empty() || size_t(formed.toUcs4().size()) > MaxShellPathLength)
        return {};
    std::optional<std::string> path = ResolveWinPath(folder.Path(), name, TParentParts::Allow);
    if (!path)
        return {};
    return {IsProgram(*path) ? TShellOpenKind::Program : TShellOpenKind::Document, *path};
}

bool StartProgramDetached(const std::string& path, const std::string& workingFolder) {
    return QProcess::startDetached(QString::fromStdString(path), {}, QString::fromStdString(workingFolder));
}
