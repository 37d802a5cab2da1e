#pragma once
// Writing entries below a folder without ever reaching outside it.

#include <string>
#include <string_view>
#include <vector>

// The path components of an entry name below the target folder, or an empty list and the
// reason in why when the name would reach elsewhere ("..", a drive, a backslash, a NUL).
std::vector<std::string> EntryPathComponents(std::string_view name, std::string& why);

// Writes data as root/components..., creating folders; refuses to pass through or replace a
// symbolic link. Returns "" or the reason it failed.
std::string WriteBelow(const std::string& root, const std::vector<std::string>& components, std::string_view data);
