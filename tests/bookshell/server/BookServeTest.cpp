// booktool serve's loop in a child process: the URL, the pages, the stop on a signal.

#include "tests/bookshell/server/TestClient.h"

#include "bookshell/server/BookServe.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace {

struct TServeRun {
    pid_t Child = -1;
    int Output = -1;  // the child's out stream
    int Errors = -1;  // its stderr
};

// Forks a child that serves the book on the port and exits with RunBookServer's result.
TServeRun StartServer(const TEntryList& entries, int homePageIndex, int port) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], 2);
        TBookWriter writer;
        writer.Header.HomePageIndex = homePageIndex;
        for (const auto& [name, content] : entries) writer.AddEntry(name, MakeBlob(content));
        TMemoryStream file(writer.ToBytes());
        TBookReader reader(1252);
        reader.LoadFromStream(file);
        struct TPipeOut : std::stringbuf {
            int Fd;
            explicit TPipeOut(int fd) : Fd(fd) {}
            int sync() override {
                const std::string text = str();
                if (::write(Fd, text.data(), text.size()) < 0) return -1;
                str("");
                return 0;
            }
        } pipeOut(out[1]);
        std::ostream stream(&pipeOut);
        const int result = RunBookServer(reader, port, stream);
        ::_exit(result);
    }
    ::close(out[1]);
    ::close(err[1]);
    return {child, out[0], err[0]};
}

std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

int ExitCode(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const TEntryList Site = {{"/contents.html", "<html>Contents</html>"}, {"/start page.html", "<html>Start</html>"}};

class BookServe : public testing::TestWithParam<int> {};

TEST_P(BookServe, PrintsTheHomePageAndStopsCleanlyOnTheSignal) {
    TServeRun run = StartServer(Site, 1, 0);
    ASSERT_GT(run.Child, 0);
    const std::string url = ReadLine(run.Output);
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix) << url;
    const size_t path = url.find('/', prefix.size());
    ASSERT_EQ(url.substr(path), "/start page.html");
    const int port = std::stoi(url.substr(prefix.size(), path - prefix.size()));
    EXPECT_EQ(Exchange(port, "GET /start%20page.html HTTP/1.0\r\n\r\n"), Ok("<html>Start</html>"));
    EXPECT_EQ(Exchange(port, "GET /contents.html HTTP/1.0\r\n\r\n"), Ok("<html>Contents</html>"));
    ::kill(run.Child, GetParam());
    EXPECT_EQ(ExitCode(run.Child), 0);
    EXPECT_EQ(Exchange(port, "GET /contents.html HTTP/1.0\r\n\r\n"), "<refused>");
    ::close(run.Output);
    ::close(run.Errors);
}

INSTANTIATE_TEST_SUITE_P(Signals, BookServe, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "Interrupt" : "Terminate"); });

TEST(BookServeFailure, ReportsAPortInUseAndExits1) {
    THTTPListener holder;
    holder.SetActive(true);
    TServeRun run = StartServer(Site, 0, holder.BoundPort());
    ASSERT_GT(run.Child, 0);
    EXPECT_EQ(ExitCode(run.Child), 1);
    EXPECT_EQ(ReadLine(run.Errors), "Could not bind socket. Address and port are already in use.");
    EXPECT_EQ(ReadLine(run.Output), "");
    ::close(run.Output);
    ::close(run.Errors);
}

TEST(BookServeFailure, ReportsAMissingHomePageAndExits1) {
    TServeRun run = StartServer(Site, 5, 0);
    ASSERT_GT(run.Child, 0);
    EXPECT_EQ(ExitCode(run.Child), 1);
    EXPECT_EQ(ReadLine(run.Errors), "List index out of bounds (5)");
    ::close(run.Output);
    ::close(run.Errors);
}

}  // namespace
