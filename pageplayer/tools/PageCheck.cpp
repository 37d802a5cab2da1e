/*
 * Reads pages with the player's own classes and reports what would go wrong in playing them.
 * RunPageCheck chooses between a single page file and a project folder. CheckProject starts a
 * queue with page 1 and the pages found in the Data folder, and adds the pages that buttons name
 * as it goes; a set of numbers already seen ends the walk. After reading a page it looks through
 * the window's components for missing clips and films. Missing pages are gathered on the way and
 * listed at the end.
 */
#include "pageplayer/tools/PageCheck.h"

#include "common/CodePage.h"
#include "common/Files.h"
#include "common/WinPath.h"
#include "pageplayer/components/AviPlay.h"
#include "pageplayer/components/FolioButton.h"
#include "pageplayer/components/FolioVideo.h"
#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageReader.h"
#include "pageplayer/core/Settings.h"
#include "pageplayer/media/AviFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <deque>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

const char* const PageCheckHelp =
    "usage: pagetool check FILE.fpg | PROJECT_DIR\n"
    "Reads each page into a page window with the player's classes and prints \"ok\" or the message the\n"
    "player would report. For a project folder it also prints the settings as read from\n"
    "Data\\Page0.fpg, then checks page 1, every page a button names and every Data\\PageN.fpg, and\n"
    "lists the pages, sound clips and films that are named but missing, the films that cannot be\n"
    "played, and the pages without a background picture or music (those two are optional). A film\n"
    "name is found as the player finds it: a relative one in the current folder, else in the project\n"
    "folder. Texts are shown as UTF-8.\n"
    "Exit status 1 when a page fails, a named page, clip or film is missing, or a film cannot be played.\n";

namespace {

// Page texts are taken as Windows Cyrillic, and Shown turns them into UTF-8 for printing only;
// names used to look up pages and films stay as they were read.
constexpr int CodePage = 1251;

std::string Shown(const std::string& bytes) { return ToUtf8(bytes, CodePage); }

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be read
// counts as none.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}


// The page window with what it read; the message is empty when the page read whole.
struct TCheckedPage {
    std::unique_ptr<TOutputForm> Window = std::make_unique<TOutputForm>(nullptr);
    std::string Message;
};

// An exception becomes the page's message instead of ending the run, so the remaining pages of a
// project still get checked. The window is returned in either case.
TCheckedPage ReadPage(const std::string& path) {
    RegisterPlayerClasses();
    TCheckedPage page;
    try {
        ReadPageFile(path, page.Window.get());
    } catch (const std::exception& e) {
        page.Message = e.what();
    }
    return page;
}

std::string PageName(int32_t number) { return "Data\\Page" + std::to_string(number) + ".fpg"; }

// The page numbers of the Data folder's PageN.fpg files, N as the player forms it.
std::set<int32_t> PagesInFolder(const TProgramFolder& folder) {
    std::set<int32_t> pages;
    auto data = folder.Resolve("Data");
    if (!data || !IsFolder(*data))
        return pages;
    // Closes the folder on every way out of the function.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(data->c_str()), ::closedir);
    if (!dir)
        return pages;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        // Nine characters are the least that can hold "Page", one digit and ".fpg". The test also
        // keeps the substr calls in range.
        if (name.size() < 9 || !SameNameIgnoringCase(name.substr(0, 4), "Page") ||
            !SameNameIgnoringCase(name.substr(name.size() - 4), ".fpg"))
            continue;
        // Takes off four characters at each end: "page12.FPG" has 10, so the 2 from position 4
        // remain, "12".
        std::string digits = name.substr(4, name.size() - 8);
        // stoll throws invalid_argument or out_of_range, both logic errors; such a file name is
        // simply passed over.
        try {
            size_t used = 0;
            long long number = std::stoll(digits, &used);
            // Only the spelling PageName would produce counts. "007" parses as 7 but is written
            // back as "7", so it is refused, and "5a" leaves a character unused. Number 0 is left
            // out because Page0.fpg holds the settings.
            if (used == digits.size() && number != 0 && number >= INT32_MIN && number <= INT32_MAX &&
                std::to_string(number) == digits)
                pages.insert(int32_t(number));
        } catch (const std::logic_error&) {
        }
    }
    return pages;
}

} // namespace

// Returns 0 when the page read whole and 1 otherwise, with the one result line in both cases.
int CheckPageFile(const std::string& fileName, std::ostream& out) {
    TCheckedPage page = ReadPage(fileName);
    out << fileName << ": " << (page.Message.empty() ? "ok" : Shown(page.Message)) << "\n";
    return page.Message.empty() ? 0 : 1;
}

int CheckProject(const std::string& folderName, std::ostream& out) {
    TProgramFolder folder(folderName);
    int status = 0;

    auto settingsPath = folder.Resolve("Data\\Page0.fpg");
    // Missing settings are noted as defaults in the line below and do not change the exit status.
    bool haveSettings = settingsPath && IsRegularFile(*settingsPath);
    TProjectSettings settings = ReadProjectSettings(TIniFile(haveSettings ? *settingsPath : std::string()));
    out << "settings Data\\Page0.fpg" << (haveSettings ? "" : " (absent: defaults)") << ": Title \""
        << Shown(settings.Title) << "\", MaxPage " << settings.MaxPage << ", Wd " << settings.PageWidth << ", Hg "
        << settings.PageHeight << ", Lf " << settings.PageLeft << ", Tp " << settings.PageTop << ", Color "
        << settings.Color << "\n";

    std::set<int32_t> pages = PagesInFolder(folder);
    // Page 1 is checked even without a file, so that its absence gets reported.
    pages.insert(1);
    std::set<int32_t> seen;
    std::deque<int32_t> queue(pages.begin(), pages.end());
    // A named page that is missing, with who names it.
    std::map<int32_t, std::string> missingPages;
    while (!queue.empty()) {
        int32_t number = queue.front();
        queue.pop_front();
        // A number can be queued many times, by several buttons or by pages that name each other;
        // only its first turn is handled. Without this, page 1 naming page 2 and page 2 naming
        // page 1 would loop for ever.
        if (!seen.insert(number).second)
            continue;
        std::string name = PageName(number);
        auto path = folder.Resolve(name);
        if (!path || !IsRegularFile(*path)) {
            // This alone leaves the status unchanged. If a button names page 1 as well, it also
            // goes into missingPages, and that sets the status to 1.
            if (number == 1)
                out << "page 1 " << name << ": missing (the player shows its empty page window)\n";
            continue;
        }
        TCheckedPage page = ReadPage(*path);
        out << "page " << number << " " << name << ": " << (page.Message.empty() ? "ok" : Shown(page.Message)) << "\n";
        // There is no early exit here: the components the window holds are examined even when the
        // page failed.
        if (!page.Message.empty())
            status = 1;
        for (const char* extension : {".gif", ".mid"}) {
            std::string extra = "Data\\Page" + std::to_string(number) + extension;
            if (!folder.Exists(extra))
                out << "  no " << (extension[1] == 'g' ? "background" : "music") << " " << extra << " (optional)\n";
        }
        // Buttons are checked for the page and clip they name and video panels for their film;
        // other components are passed over.
        for (int i = 0; i < page.Window->ComponentCount(); ++i) {
            TComponent* component = page.Window->Components(i);
            std::string who = Shown(component->GetNamePath()) + " on page " + std::to_string(number);
            if (auto* button = qobject_cast<TFolioButton*>(component)) {
                int32_t target = button->NumPage();
                // 0 and -1 are not looked up as pages.
                if (target != 0 && target != -1) {
                    auto targetPath = folder.Resolve(PageName(target));
                    if (!targetPath || !IsRegularFile(*targetPath))
                        missingPages.emplace(target, "button " + who);
                    else
                        queue.push_back(target);
                }
                if (!button->MusicName().isEmpty()) {
                    // Any folder in the stored name is dropped: "C:\Music\a.wav" is looked for as
                    // "Sound\a.wav".
                    std::string clip = "Sound\\" + std::string(ExtractWinFileName(Shown(button->MusicName().toStdString())));
                    if (!folder.Exists(clip)) {
                        out << "  missing sound clip " << clip << " (button " << who << ")\n";
                        status = 1;
                    }
                }
            } else if (auto* video = qobject_cast<TFolioVideo*>(component)) {
                if (!video->PictPath().isEmpty()) {
                    const std::string film = Shown(video->PictPath().toStdString());
                    // Resolves the name as stored, not the UTF-8 text in film, which serves the
                    // messages only.
                    const std::string path = TVelaAVIPlay::ResolveFilmName(video->PictPath(), folder.Path());
                    std::string why;
                    // Tested before opening, so that a missing film and one that cannot be played
                    // get different messages.
                    if (!IsRegularFile(path)) {
                        out << "  missing film " << film << " (video panel " << who << ")\n";
                        status = 1;
                    } else if (!TAviFile::Open(path, &why)) {
                        out << "  film " << film << " cannot be played: " << why << " (video panel " << who << ")\n";
                        status = 1;
                    }
                }
            }
        }
    }
    // Printed in ascending page number, the order of the map, whatever order the walk met them in.
    for (const auto& [number, who] : missingPages) {
        out << "missing page " << number << " " << PageName(number) << " (" << who << ")\n";
        status = 1;
    }
    return status;
}

int RunPageCheck(const std::vector<std::string>& args) {
    // The count is tested first, so args[0] exists, and the empty test guards the look at its
    // first character. A leading '-' is taken for an unknown option.
    if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-')) {
        std::cerr << "pagetool check: check takes one page file or project folder\n" << PageCheckHelp;
        // Status 2 marks a wrong call, apart from the 1 that a failed check returns.
        return 2;
    }
    // A path that is not a folder, even one that does not exist, is treated as a page file.
    return IsFolder(args[0]) ? CheckProject(args[0], std::cout) : CheckPageFile(args[0], std::cout);
}
