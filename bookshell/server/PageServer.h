#pragma once
// The page server's HTTP/1.0 listener: one accepting thread, one thread per connection, one
// request per connection.

#include "bookshell/container/Stream.h"
#include "bookshell/server/ThreadStacks.h"

#include <pthread.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct THTTPRequestInfo {
    std::string Command;                  // method, upper case
    std::string Document;                 // target up to its first '?', exactly as sent
    std::string QueryParams;              // after the '?' (GET/HEAD) or the POST body
    std::string Version;
    std::vector<std::string> RawHeaders;  // continuation lines already joined
    std::string AuthUsername, AuthPassword;
};

struct THTTPResponseInfo {
    int ResponseNo = 200;
    std::string ResponseText = "OK";
    std::string ContentType = "text/html";  // empty: no Content-Type line
    std::unique_ptr<TStream> ContentStream;  // owned by the listener once set
    std::optional<std::string> ContentText;  // wins over ContentStream when both are set
    std::string ServerSoftware;              // empty: "Winshoes/1.000"
};

// Runs on the connection's thread, several at once; an exception becomes a 500 response.
using TCommandGetEvent = std::function<void(THTTPRequestInfo&, THTTPResponseInfo&)>;

class THTTPListener {
public:
    THTTPListener();
    // Deactivates, closes the connections still open and joins every thread.
    ~THTTPListener();
    THTTPListener(const THTTPListener&) = delete;
    THTTPListener& operator=(const THTTPListener&) = delete;

    // Settings; change them only while inactive.
    std::string BoundIP = "127.0.0.1";
    int Port = 0;  // 0: the kernel picks one; BoundPort() tells which
    TCommandGetEvent OnCommandGet;

    bool GetActive() const;
    // Activation raises Exception with the bind failure texts and leaves the listener inactive.
    // Deactivation stops accepting; connections already accepted are served to the end.
    void SetActive(bool active);
    // The port listened on while active (the one the kernel picked when Port is 0), else 0.
    int BoundPort() const;

private:
    struct TConnection {
        THTTPListener* Owner = nullptr;
        int Socket = -1;  // -1 once the connection's thread has closed it
        std::atomic<bool> Done = false;  // the thread has closed the socket and is ending
        pthread_t Thread{};
        void* Stack = nullptr;
    };

    void Activate();
    void Deactivate();
    void AcceptLoop(int listenSocket);
    static void* ServeThread(void* connection);
    void Serve(TConnection& connection);
    // Joins the connection threads that have ended; runs on the accepting thread, or while
    // there is none.
    void ReapFinished();

    mutable std::mutex StateLock;  // Active, ListenSocket, ActivePort; taken by SetActive
    bool Active = false;
    int ListenSocket = -1;
    int ActivePort = 0;
    std::thread AcceptThread;

    std::mutex ConnectionsLock;  // Connections and the sockets in them
    std::list<TConnection> Connections;
    TThreadStacks Stacks;  // used where ReapFinished may run, which is never twice at once
};
