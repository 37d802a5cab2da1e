// Arbitrary bytes as what a browser sends to the page server: the request is parsed and
// answered from a small book over a socket pair, as a connection thread would.

#include "bookshell/container/BookWriter.h"
#include "bookshell/server/BookRequest.h"
#include "bookshell/server/HttpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace {

struct TBook {
    TMemoryStream Stream;
    TBookReader Reader{1252};
    std::mutex Lock;

    TBook() {
        TBookWriter writer;
        writer.AddEntry("/index.html", MakeBlob("<html><title>Home</title></html>"));
        writer.AddEntry("/a b.html", MakeBlob(std::string(20000, 'x')));
        writer.AddEntry("/empty", MakeBlob(""));
        const std::string bytes = writer.ToBytes();
        Stream.Write(bytes.data(), bytes.size());
        Reader.LoadFromStream(Stream);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TBook book;
    int pair[2];
    if (size > 65536 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    // The whole request is queued before the server reads, then the client stops sending.
    if (size && ::send(pair[0], data, size, MSG_NOSIGNAL) != ssize_t(size)) {
        ::close(pair[0]);
        ::close(pair[1]);
        return 0;
    }
    ::shutdown(pair[0], SHUT_WR);
    ServeHttpConnection(pair[1], [](THTTPRequestInfo& request, THTTPResponseInfo& response) {
        ServeBookRequest(book.Reader, book.Lock, request, response);
    });
    ::close(pair[1]);
    char sink[4096];
    while (::recv(pair[0], sink, sizeof sink, 0) > 0) {
    }
    ::close(pair[0]);
    return 0;
}
