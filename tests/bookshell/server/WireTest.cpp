// Raw request bytes in, exact response bytes out, over a real socket.

#include "tests/bookshell/server/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

std::string Picture() {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes.push_back(char((i * 7 + i / 256) & 0xFF));
    return bytes;  // more than two 8192-byte pieces
}

const TEntryList SiteEntries = {
    {"/index.html", "<html>Index</html>"},
    {"/a b.html", "<html>Blank</html>"},
    {"/~guide.html", "<html>Tilde</html>"},
    {"/caf%E9.html", "<html>Literal escape</html>"},
    {"/empty.html", ""},
    {"/pic.gif", Picture()},
};

struct TWireCase {
    const char* Name;
    std::string Request;
    std::string Response;  // empty: closed without an answer
};

std::string Head(std::string_view response) { return std::string(response.substr(0, response.find("\r\n\r\n") + 4)); }

const std::string Index = Ok("<html>Index</html>");

const TWireCase WireCases[] = {
    {"Get", "GET /index.html HTTP/1.0\r\n\r\n", Index},
    {"BlankEscapeIsDecoded", "GET /a%20b.html HTTP/1.0\r\n\r\n", Ok("<html>Blank</html>")},
    {"EscapedPercentIsNotDecodedTwice", "GET /a%2520b.html HTTP/1.0\r\n\r\n", NotFound},
    {"OtherEscapesStayUndecoded", "GET /%7Eguide.html HTTP/1.0\r\n\r\n", NotFound},
    {"EscapedLetterMatchesOnlyTheLiteralName", "GET /caf%E9.html HTTP/1.0\r\n\r\n", Ok("<html>Literal escape</html>")},
    {"QueryIsNotPartOfTheName", "GET /index.html?page=2 HTTP/1.0\r\n\r\n", Index},
    {"LookUpIgnoresCase", "GET /INDEX.HTML HTTP/1.0\r\n\r\n", Index},
    {"EmptyEntry", "GET /empty.html HTTP/1.0\r\n\r\n", Ok("")},
    {"BodyInPieces", "GET /pic.gif HTTP/1.0\r\n\r\n", Ok(Picture())},
    {"MissingEntry", "GET /nowhere.html HTTP/1.0\r\n\r\n", NotFound},
    {"HeadHasTheHeadersOnly", "HEAD /index.html HTTP/1.0\r\n\r\n", Head(Index)},
    {"HeadOfMissingEntry", "HEAD /nowhere.html HTTP/1.0\r\n\r\n", Head(NotFound)},
    {"MethodInLowerCase", "get /index.html HTTP/1.0\r\n\r\n", Index},
    {"TargetWithBlanks", "GET /a b.html HTTP/1.0\r\n\r\n", Ok("<html>Blank</html>")},
    // One blank: the version is "/index.html" and the target is empty.
    {"OneBlankLeavesNoTarget", "GET /index.html\r\n\r\n", NotFound},
    {"NoBlank", "GET\r\n\r\n", ""},
    {"EmptyRequestLine", "\r\n\r\n", ""},
    {"Options", "OPTIONS /index.html HTTP/1.0\r\n\r\n", ""},
    {"Put", "PUT /index.html HTTP/1.0\r\nContent-Length: 1\r\n\r\nx", ""},
    {"PostReadsItsBody", "POST /index.html HTTP/1.0\r\nContent-Length: 5\r\n\r\na=1&b", Index},
    {"PostTargetIsNotSplit", "POST /index.html?a=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\n", NotFound},
    {"PostWithoutContentLength", "POST /index.html HTTP/1.0\r\n\r\n", ""},
    {"PostWithTextContentLength", "POST /index.html HTTP/1.0\r\nContent-Length: five\r\n\r\nhello", ""},
    {"PostWithNegativeContentLength", "POST /index.html HTTP/1.0\r\nContent-Length: -1\r\n\r\n", ""},
    {"PostBodyBeyondLimit", "POST /index.html HTTP/1.0\r\nContent-Length: 1048577\r\n\r\n", ""},
    {"BasicAuthorization", "GET /index.html HTTP/1.0\r\nAuthorization: Basic dXNlcjpwdw==\r\n\r\n", Index},
    {"SchemeNameIgnoresCase", "GET /index.html HTTP/1.0\r\nauthorization: basic dXNlcjpwdw==\r\n\r\n", Index},
    {"OtherAuthorizationScheme", "GET /index.html HTTP/1.0\r\nAuthorization: Digest username=\"u\"\r\n\r\n", ""},
    {"ContinuedAuthorizationHeader", "GET /index.html HTTP/1.0\r\nAuthorization:\r\n\tBasic dXNlcjpwdw==\r\n\r\n", Index},
    {"ContinuedOtherScheme", "GET /index.html HTTP/1.0\r\nAuthorization: \r\n Bearer abc\r\n\r\n", ""},
    {"KeepAliveIsNotKept", "GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n", Index},
    {"BareLineFeeds", "GET /index.html HTTP/1.0\nHost: x\n\n", Index},
    {"RequestLineBeyondLimit", "GET /" + std::string(9000, 'a') + " HTTP/1.0\r\n\r\n", ""},
    {"HeaderLineBeyondLimit", "GET /index.html HTTP/1.0\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", ""},
    {"TooManyHeaderLines", [] {
         std::string request = "GET /index.html HTTP/1.0\r\n";
         for (int i = 0; i < 200; ++i) request += "X-" + std::to_string(i) + ": 1\r\n";
         return request + "\r\n";
     }(), ""},
};

void PrintTo(const TWireCase& c, std::ostream* out) { *out << c.Name; }

class WireTest : public testing::TestWithParam<TWireCase> {
protected:
    static void SetUpTestSuite() {
        Book = new TTestBook(SiteEntries);
        Listener = new THTTPListener;
        Book->Attach(*Listener);
        Listener->SetActive(true);
    }
    static void TearDownTestSuite() {
        delete Listener;
        delete Book;
    }
    static TTestBook* Book;
    static THTTPListener* Listener;
};
TTestBook* WireTest::Book = nullptr;
THTTPListener* WireTest::Listener = nullptr;

TEST_P(WireTest, AnswersExactly) {
    EXPECT_EQ(Exchange(Listener->BoundPort(), GetParam().Request), GetParam().Response);
}

INSTANTIATE_TEST_SUITE_P(Requests, WireTest, testing::ValuesIn(WireCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// What the handler sees of a request: the parsed fields, continuation lines joined.
TEST(RequestInfo, ReachesTheHandlerParsed) {
    THTTPListener listener;
    std::mutex seenLock;
    std::vector<THTTPRequestInfo> seen;
    listener.OnCommandGet = [&](THTTPRequestInfo& request, THTTPResponseInfo&) {
        std::lock_guard lock(seenLock);
        seen.push_back(request);
    };
    listener.SetActive(true);
    const int port = listener.BoundPort();
    Exchange(port,
             "head /a%20b c.html?x=1&y=%41 HTTP/1.1\r\nHost: here\r\nX-Long: one\r\n two\r\n\tthree\r\n"
             "Authorization: Basic dXNlcjpwYXNzOndvcmQ=\r\n\r\n");
    Exchange(port, "POST /form?q HTTP/1.0\r\nContent-Length: 3\r\n\r\nabcdef");
    ASSERT_EQ(seen.size(), 2u);
    const THTTPRequestInfo& head = seen[0];
    EXPECT_EQ(head.Command, "HEAD");
    EXPECT_EQ(head.Document, "/a%20b c.html");
    EXPECT_EQ(head.QueryParams, "x=1&y=%41");
    EXPECT_EQ(head.Version, "HTTP/1.1");
    EXPECT_EQ(head.RawHeaders,
              (std::vector<std::string>{"Host: here", "X-Long: one two three",
                                        "Authorization: Basic dXNlcjpwYXNzOndvcmQ="}));
    EXPECT_EQ(head.AuthUsername, "user");
    EXPECT_EQ(head.AuthPassword, "pass:word");
    const THTTPRequestInfo& post = seen[1];
    EXPECT_EQ(post.Command, "POST");
    EXPECT_EQ(post.Document, "/form?q");
    EXPECT_EQ(post.QueryParams, "abc");
}

// A body stream that is not a memory stream: read piece by piece.
class TPatternStream : public TStream {
public:
    int64_t GetSize() const override { return 20000; }
    size_t Read(void* buffer, size_t count) override {
        const std::string all = Picture();
        if (Position < 0 || Position >= GetSize()) return 0;
        count = std::min(count, size_t(GetSize() - Position));
        std::memcpy(buffer, all.data() + Position, count);
        Position += int64_t(count);
        return count;
    }
};

// Responses that the handler shapes itself: failures, wrapped bodies, defaults.
struct THandlerCase {
    const char* Name;
    std::function<void(THTTPResponseInfo&)> Fill;
    std::string Response;
};

const THandlerCase HandlerCases[] = {
    {"ThrowBecomes500", [](THTTPResponseInfo&) { throw std::runtime_error("Out of memory"); },
     "HTTP/1.0 500 Internal Server Error\r\nServer: Winshoes/1.000\r\nContent-Type: text/html\r\n"
     "Content-Length: 50\r\n\r\n<B>500 Internal Server Error</B><P>Out of memory\r\n"},
    {"ThrowAfterSettingABody",
     [](THTTPResponseInfo& response) {
         response.ContentStream = std::make_unique<TMemoryStream>("half");
         response.ContentType.clear();
         throw std::runtime_error("late");
     },
     "HTTP/1.0 500 Internal Server Error\r\nServer: Winshoes/1.000\r\nContent-Type: text/html\r\n"
     "Content-Length: 41\r\n\r\n<B>500 Internal Server Error</B><P>late\r\n"},
    {"StatusBelow200IsWrapped",
     [](THTTPResponseInfo& response) {
         response.ResponseNo = 102;
         response.ResponseText = "Processing";
         response.ContentText = "wait";
     },
     "HTTP/1.0 102 Processing\r\nServer: Winshoes/1.000\r\nContent-Type: text/html\r\n"
     "Content-Length: 30\r\n\r\n<B>102 Processing</B><P>wait\r\n"},
    {"StatusFrom500WrapsTextNotStream",
     [](THTTPResponseInfo& response) {
         response.ResponseNo = 503;
         response.ResponseText = "Service Unavailable";
         response.ContentStream = std::make_unique<TMemoryStream>("stream");
     },
     "HTTP/1.0 503 Service Unavailable\r\nServer: Winshoes/1.000\r\nContent-Type: text/html\r\n"
     "Content-Length: 35\r\n\r\n<B>503 Service Unavailable</B><P>\r\n"},
    {"TextWinsOverStream",
     [](THTTPResponseInfo& response) {
         response.ContentStream = std::make_unique<TMemoryStream>("stream");
         response.ContentText = "text";
     },
     "HTTP/1.0 200 OK\r\nServer: Winshoes/1.000\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\ntext"},
    {"StreamOfAnotherKind",
     [](THTTPResponseInfo& response) {
         response.ContentStream = std::make_unique<TPatternStream>();
         response.ContentStream->SetPosition(123);  // sent from its start all the same
         response.ContentType.clear();
     },
     Ok(Picture())},
    {"NoBodyNoLength", [](THTTPResponseInfo&) {},
     "HTTP/1.0 200 OK\r\nServer: Winshoes/1.000\r\nContent-Type: text/html\r\n\r\n"},
    {"OwnServerText",
     [](THTTPResponseInfo& response) {
         response.ServerSoftware = "Pages/2";
         response.ContentType = "image/gif";
         response.ContentText = "";
     },
     "HTTP/1.0 200 OK\r\nServer: Pages/2\r\nContent-Type: image/gif\r\nContent-Length: 0\r\n\r\n"},
};

void PrintTo(const THandlerCase& c, std::ostream* out) { *out << c.Name; }

class HandlerTest : public testing::TestWithParam<THandlerCase> {};

TEST_P(HandlerTest, ShapesTheResponse) {
    THTTPListener listener;
    listener.OnCommandGet = [](THTTPRequestInfo&, THTTPResponseInfo& response) { GetParam().Fill(response); };
    listener.SetActive(true);
    EXPECT_EQ(Exchange(listener.BoundPort(), "GET / HTTP/1.0\r\n\r\n"), GetParam().Response);
}

INSTANTIATE_TEST_SUITE_P(Responses, HandlerTest, testing::ValuesIn(HandlerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
