#pragma once
// Windows-style project paths ("Data\Page1.fpg", "\Data\Page7.gif") on a file system that tells
// letter case apart. Project files were named on a system that does not, so every part of such a
// path is matched without regard to case, and "Data" and "DATA" reach one folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder of the running executable, ending in '/'.
std::string ExecutableFolder();

// The parts of a Windows path, split at '\' and '/'; empty parts are dropped, so a leading or
// doubled separator counts as one. The path ends at its first zero byte, as a C string would.
std::vector<std::string> SplitWinPath(std::string_view path);

// The file-name part of a path: the text after its last '\' or ':'.
std::string_view ExtractWinFileName(std::string_view path);

// Case-blind equality of UTF-8 names (simple Unicode case mapping; invalid bytes match only
// themselves and their ASCII other case).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The real path of a Windows path (UTF-8) below folder. Each part is looked up in the folder
// reached so far: the exact name first, else the byte-wise smallest entry that matches it without
// regard to case. From the first part that matches nothing on, the parts are kept as given, so the
// result names a file that does not exist. "." is skipped and ".." goes up one part; a path that
// would climb out of folder gives nullopt, unless climbing is allowed: then ".." beyond the folder
// goes on up from the folder itself (never above "/"), for names of files that are only read.
enum class TParentParts { Refuse, Allow };
std::optional<std::string> ResolveWinPath(const std::string& folder, std::string_view path,
                                          TParentParts parents = TParentParts::Refuse);

// The program folder with the path rules of the project.
class TProgramFolder {
public:
    explicit TProgramFolder(std::string folder);
    // The folder of the running executable.
    static TProgramFolder OfExecutable();

    // The folder, ending in '/'.
    const std::string& Path() const { return Folder; }
    std::optional<std::string> Resolve(std::string_view winPath) const { return ResolveWinPath(Folder, winPath); }
    // True when the path resolves to an existing file or folder.
    bool Exists(std::string_view winPath) const;

private:
    std::string Folder;
};
