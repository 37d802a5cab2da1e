#pragma once
// A raw HTTP client over real sockets on 127.0.0.1, and a small book to serve.

#include "bookshell/container/BookReader.h"
#include "bookshell/container/BookWriter.h"
#include "bookshell/server/BookRequest.h"
#include "bookshell/server/PageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A connected socket, closed on destruction; -1 when the connection was refused.
class TClient {
public:
    explicit TClient(int port) {
        Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval timeout{5, 0};  // a hung server fails the test instead of hanging it
        ::setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ConnectError = errno;
            ::close(Socket);
            Socket = -1;
        }
    }
    ~TClient() { Close(); }
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    bool Connected() const { return Socket >= 0; }
    int Error() const { return ConnectError; }
    void Close() {
        if (Socket >= 0) ::close(Socket);
        Socket = -1;
    }

    // Every Send goes out as a segment of its own.
    void NoDelay() {
        const int on = 1;
        ::setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    // Closes with a reset instead of an orderly end, as a killed browser does.
    void Reset() {
        linger reset{1, 0};
        ::setsockopt(Socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        Close();
    }

    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(size_t(n));
        }
    }

    // Everything up to the server's close; "<timeout>" when it keeps the connection open.
    std::string ReadAll() {
        std::string received;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(Socket, buffer, sizeof buffer, 0);
            if (n > 0) {
                received.append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return received + "<timeout>";
            return received;  // closed, or reset after a request that got no answer
        }
    }

private:
    int Socket = -1;
    int ConnectError = 0;
};

// One request on a fresh connection; the response bytes, empty when closed without answer.
inline std::string Exchange(int port, std::string_view request) {
    TClient client(port);
    if (!client.Connected()) return "<refused>";
    client.Send(request);
    return client.ReadAll();
}

inline std::string Ok(std::string_view body) {
    return "HTTP/1.0 200 OK\r\nServer: Winshoes/1.000\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + std::string(body);
}

const char NotFoundPage[] = "<h2>HTTP Error 404</h2><p><strong>404 Not Found</strong></p>";
const std::string NotFound = std::string("HTTP/1.0 404 Not Found\r\nServer: Winshoes/1.000\r\n") +
                             "Content-Type: text/html\r\nContent-Length: 60\r\n\r\n" + NotFoundPage;

using TEntryList = std::vector<std::pair<std::string, std::string>>;

inline std::string BookBytes(const TEntryList& entries) {
    TBookWriter writer;
    for (const auto& [name, content] : entries) writer.AddEntry(name, MakeBlob(content));
    return writer.ToBytes("image");
}

// A loaded book and the lock that the viewer keeps beside it.
struct TTestBook {
    explicit TTestBook(const TEntryList& entries) : TTestBook(std::make_unique<TMemoryStream>(BookBytes(entries))) {}
    explicit TTestBook(std::unique_ptr<TStream> file) : File(std::move(file)) { Reader.LoadFromStream(*File); }

    // Serves this book through the listener as the viewer does.
    void Attach(THTTPListener& listener) {
        listener.OnCommandGet = [this](THTTPRequestInfo& request, THTTPResponseInfo& response) {
            ServeBookRequest(Reader, RequestLock, request, response);
        };
    }

    std::unique_ptr<TStream> File;
    TBookReader Reader{1252};
    std::mutex RequestLock;
};
