#pragma once
// pagetool check: reads pages as the player would and lists what a project lacks.

#include <ostream>
#include <string>
#include <vector>

extern const char* const PageCheckHelp;

// args: one page file or one project folder. Returns the exit status: 0 when everything reads
// and every named file exists, 1 otherwise.
int RunPageCheck(const std::vector<std::string>& args);
int CheckPageFile(const std::string& fileName, std::ostream& out);
int CheckProject(const std::string& folder, std::ostream& out);
