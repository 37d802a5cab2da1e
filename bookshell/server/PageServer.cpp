#include "bookshell/server/PageServer.h"

#include "bookshell/server/HttpConnection.h"
#include "common/Errors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace {

const char BindFailedText[] = "Could not bind socket. Address and port are already in use.";

Exception SocketError(int error) {
    if (error == EADDRINUSE) return Exception(BindFailedText);
    return Exception("Socket Error #" + std::to_string(error) + "\n" + std::strerror(error));
}

// Opens the listening socket or raises the failure text; nothing is left open on failure.
int OpenListenSocket(const std::string& boundIP, int port, int& boundPort) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (port < 0 || port > 65535) throw SocketError(EINVAL);
    address.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, boundIP.c_str(), &address.sin_addr) != 1) throw SocketError(EADDRNOTAVAIL);

    const int listenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket < 0) throw SocketError(errno);
    // Our own closed connections linger in TIME_WAIT on this port; without this a
    // re-activation would fail for a minute. A live listener still makes bind fail.
    const int on = 1;
    ::setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Bodies go out in several writes and the connection closes right after: no write may wait
    // for the peer's delayed ACK. Accepted sockets inherit the option.
    ::setsockopt(listenSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    socklen_t size = sizeof address;
    if (::bind(listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket, 5) != 0 ||
        ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        const int error = errno;
        ::close(listenSocket);
        throw SocketError(error);
    }
    boundPort = ntohs(address.sin_port);
    return listenSocket;
}

}  // namespace

// A connection needs little stack (no recursion, small buffers), but the C library puts a
// thread's static TLS at the top of a stack it is given, and sanitizer runtimes make that
// large; untouched pages cost nothing. A browser opens six connections at once.
constexpr size_t ConnectionStackSize = 2 * 1024 * 1024;
constexpr size_t KeptStacks = 16;

THTTPListener::THTTPListener() : Stacks(ConnectionStackSize, KeptStacks) {}

THTTPListener::~THTTPListener() {
    SetActive(false);
    {
        std::lock_guard lock(ConnectionsLock);
        for (TConnection& connection : Connections)
            if (connection.Socket >= 0) ::shutdown(connection.Socket, SHUT_RDWR);
    }
    // No accepting thread is left to change the list; the connection threads need the lock
    // to finish, so they are joined without it.
    for (TConnection& connection : Connections) {
        pthread_join(connection.Thread, nullptr);
        Stacks.Release(connection.Stack);
    }
}

bool THTTPListener::GetActive() const {
    std::lock_guard lock(StateLock);
    return Active;
}

int THTTPListener::BoundPort() const {
    std::lock_guard lock(StateLock);
    return ActivePort;
}

void THTTPListener::SetActive(bool active) {
    std::lock_guard lock(StateLock);
    if (active && !Active) {
        Activate();
    } else if (!active && Active) {
        Deactivate();
        ReapFinished();
    }
}

void THTTPListener::Activate() {
    int boundPort = 0;
    const int listenSocket = OpenListenSocket(BoundIP, Port, boundPort);
    try {
        AcceptThread = std::thread(&THTTPListener::AcceptLoop, this, listenSocket);
    } catch (const std::exception& error) {
        ::close(listenSocket);
        throw Exception(error.what());
    }
    ListenSocket = listenSocket;
    ActivePort = boundPort;
    Active = true;
}

void THTTPListener::Deactivate() {
    // Shutting a listening socket down wakes the blocked accept(); the descriptor is closed
    // only after the thread has let go of it.
    ::shutdown(ListenSocket, SHUT_RDWR);
    AcceptThread.join();
    ::close(ListenSocket);
    ListenSocket = -1;
    ActivePort = 0;
    Active = false;
}

void THTTPListener::AcceptLoop(int listenSocket) {
    for (;;) {
        const int socket = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory: wait for connections to finish, don't spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ReapFinished();
                continue;
            }
            return;  // the socket was shut down by Deactivate
        }
        ReapFinished();
        TConnection* connection = nullptr;
        try {
            std::lock_guard lock(ConnectionsLock);
            connection = &Connections.emplace_back();
            connection->Owner = this;
            connection->Socket = socket;
        } catch (const std::bad_alloc&) {
            ::close(socket);
            continue;
        }
        // Created outside the lock, which finishing connections take; only this thread and,
        // once it is joined, Deactivate and the destructor add or remove list entries.
        if (!Stacks.Start(connection->Thread, &ServeThread, connection, connection->Stack)) {
            ::close(socket);  // no thread to serve it: the client sees the connection closed
            std::lock_guard lock(ConnectionsLock);
            Connections.pop_back();
        }
    }
}

void* THTTPListener::ServeThread(void* connection) {
    auto& served = *static_cast<TConnection*>(connection);
    served.Owner->Serve(served);
    return nullptr;
}

void THTTPListener::Serve(TConnection& connection) {
    try {
        ServeHttpConnection(connection.Socket, OnCommandGet);
    } catch (...) {
        // Memory ran out outside the handler: the connection ends without (the rest of) an answer.
    }
    int socket;
    {
        // From here on the destructor leaves the descriptor alone, so it cannot shut down a
        // reused number; the close itself, slow on loopback, runs outside the lock.
        std::lock_guard lock(ConnectionsLock);
        socket = connection.Socket;
        connection.Socket = -1;
    }
    ::close(socket);
    connection.Done = true;
}

void THTTPListener::ReapFinished() {
    std::lock_guard lock(ConnectionsLock);
    for (auto it = Connections.begin(); it != Connections.end();) {
        // A thread that is still on its way out is left for the next round, not waited for.
        if (it->Done && pthread_tryjoin_np(it->Thread, nullptr) == 0) {
            Stacks.Release(it->Stack);
            it = Connections.erase(it);
        } else {
            ++it;
        }
    }
}
