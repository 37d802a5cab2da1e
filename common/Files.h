#pragma once
// Files that a project names or a tool writes. Whole files (pictures, clips, music) are read
// without blocking: only a regular file is read, so a FIFO or a device under such a name cannot
// stop the program. Files a tool makes are written whole or not at all.

#include <cstdint>
#include <optional>
#include <string>

// The file's bytes, or nullopt with the reason in why ("Cannot open file NAME: ...") when it
// cannot be opened, is no regular file or is larger than maxSize. A file that shrinks while read
// is taken as read.
std::optional<std::string> ReadRegularFile(const std::string& fileName, uint64_t maxSize, std::string* why = nullptr);

// True when the path names a regular file (after links).
bool IsRegularFile(const std::string& path);

// Writes bytes beside the file and renames them into its place, so a failed write never leaves
// half a file; throws Exception "Cannot create file NAME[: reason]".
void ReplaceFile(const std::string& fileName, const std::string& bytes);
