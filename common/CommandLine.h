#pragma once
// The command line of the tools: commands with their own help texts, option values checked as
// they are read, and every wrong command line told the same way.

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses of the tools.
constexpr int ExitSuccess = 0;
constexpr int ExitFault = 1;  // the work failed (unreadable input, damaged data ...)
constexpr int ExitUsage = 2;  // the command line was wrong; nothing was done

// A decimal whole number, optionally negative, nothing else around it; nullopt also when it
// does not fit.
std::optional<long long> ParseWholeNumber(std::string_view text);

// Option value checks: a value that fails is reported as "OPTION: 'VALUE' is not EXPECTED".
CLI::Validator ValueCheck(std::function<bool(const std::string&)> valid, std::string expected);
CLI::Validator NumberFrom(long long min, long long max);
CLI::Validator CodePageNumber();

class TCommandLine {
public:
    // help: the text of `TOOL --help`, also shown under a wrong command line that names no command.
    TCommandLine(std::string tool, const std::string& version, std::string help);
    TCommandLine(const TCommandLine&) = delete;
    TCommandLine& operator=(const TCommandLine&) = delete;

    // A command; add its options and arguments to the result. run is called once they are read.
    // help: the text of `TOOL NAME --help`; its first line, the usage, is shown under a wrong
    // command line for this command.
    CLI::App& AddCommand(const std::string& name, std::string help, std::function<int()> run);

    // Reads the command line and runs the chosen command. Help and the version go to out with
    // status 0; a wrong command line goes to err with status 2 before the command runs. What the
    // command throws passes through.
    int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

private:
    struct TCommand {
        CLI::App* App;
        std::string Help;
        std::function<int()> Run;
    };

    const TCommand* Chosen() const;
    int Wrong(const TCommand* command, const std::string& message, std::ostream& err) const;

    std::string Tool;
    std::string Help;
    CLI::App Line;
    std::vector<TCommand> Commands;
};
