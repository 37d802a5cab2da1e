#include "common/CommandLine.h"

#include <charconv>
#include <climits>
#include <ostream>

std::optional<long long> ParseWholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

CLI::Validator ValueCheck(std::function<bool(const std::string&)> valid, std::string expected) {
    return CLI::Validator(
        [valid = std::move(valid), expected](std::string& value) {
            return valid(value) ? std::string() : "'" + value + "' is not " + expected;
        },
        "");
}

CLI::Validator NumberFrom(long long min, long long max) {
    return ValueCheck(
        [min, max](const std::string& text) {
            auto value = ParseWholeNumber(text);
            return value && *value >= min && *value <= max;
        },
        "a number from " + std::to_string(min) + " to " + std::to_string(max));
}

CLI::Validator CodePageNumber() {
    return ValueCheck(
        [](const std::string& text) {
            auto value = ParseWholeNumber(text);
            return value && *value > 0 && *value <= INT_MAX;
        },
        "a code page number");
}

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The parser's own words where a plainer sentence names the same option.
std::string Reworded(const CLI::ParseError& error) {
    const std::string text = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        const size_t colon = text.find(':');
        if (colon != std::string::npos && text.ends_with(" missing")) return text.substr(0, colon) + " needs a value";
        // A flag given "=value": the parser names it without its dashes.
        const std::string flagOverride = " was given a disallowed flag override";
        if (text.ends_with(flagOverride)) {
            const std::string name = text.substr(0, text.size() - flagOverride.size());
            return (name.size() > 1 ? "--" : "-") + name + " takes no value";
        }
    }
    return text;
}

// The first argument nobody took: an option nobody knows, or one argument too many. "--" is
// kept by the parser among them; whatever follows it is an argument, whatever it looks like.
std::optional<std::string> LeftOver(const std::vector<std::string>& arguments, bool commandChosen) {
    bool afterMark = false;
    for (const std::string& a : arguments) {
        if (a == "--" && !afterMark) {
            afterMark = true;
        } else if (!afterMark && a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            return (commandChosen ? "unexpected argument '" : "unknown command '") + a + "'";
        }
    }
    return std::nullopt;
}

}  // namespace

TCommandLine::TCommandLine(std::string tool, const std::string& version, std::string help)
    : Tool(std::move(tool)), Help(std::move(help)), Line("", Tool) {
    // Commands inherit these: a repeated option keeps its last value, a flag takes no value, and
    // left-over arguments are kept so that they can be named in the tool's own words.
    Line.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();
    Line.allow_extras();
    Line.require_subcommand(0, 1);
    Line.set_version_flag("--version", Tool + " " + version);
}

CLI::App& TCommandLine::AddCommand(const std::string& name, std::string help, std::function<int()> run) {
    CLI::App* app = Line.add_subcommand(name);
    Commands.push_back({app, std::move(help), std::move(run)});
    return *app;
}

const TCommandLine::TCommand* TCommandLine::Chosen() const {
    for (const TCommand& c : Commands)
        if (c.App->parsed()) return &c;
    return nullptr;
}

int TCommandLine::Wrong(const TCommand* command, const std::string& message, std::ostream& err) const {
    if (command) {
        err << Tool << " " << command->App->get_name() << ": " << message << "\n" << FirstLine(command->Help) << "\n";
    } else {
        err << Tool << ": " << message << "\n\n" << Help;
    }
    return ExitUsage;
}

int TCommandLine::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) {
        err << Help;
        return ExitUsage;
    }
    try {
        Line.parse(argc, argv);
        const TCommand* command = Chosen();
        if (auto extra = LeftOver(Line.remaining(true), command)) return Wrong(command, *extra, err);
        if (!command) return Wrong(nullptr, "no command given", err);
        return command->Run();
    } catch (const CLI::CallForHelp&) {
        const TCommand* command = Chosen();
        // "TOOL frob --help": frob is no command to tell about.
        if (auto extra = LeftOver(Line.remaining(true), command); extra && !command)
            return Wrong(nullptr, *extra, err);
        out << (command ? command->Help : Help);
        return ExitSuccess;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return ExitSuccess;
    } catch (const CLI::ParseError& e) {
        return Wrong(Chosen(), Reworded(e), err);
    }
}
