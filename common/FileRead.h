#pragma once
// Whole files that a project names (pictures, clips, music), read without blocking: only a regular
// file is read, so a FIFO or a device under such a name cannot stop the program.

#include <cstdint>
#include <optional>
#include <string>

// The file's bytes, or nullopt with the reason in why ("Cannot open file NAME: ...") when it
// cannot be opened, is no regular file or is larger than maxSize. A file that shrinks while read
// is taken as read.
std::optional<std::string> ReadRegularFile(const std::string& fileName, uint64_t maxSize, std::string* why = nullptr);
