// The listener's life: activation, refusal while inactive, threads, clients that go away.

#include "tests/bookshell/server/TestClient.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for the condition; a test never hangs on a fault.
bool WaitFor(const std::function<bool()>& condition) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

const TEntryList Site = {{"/index.html", "<html>Index</html>"}, {"/big.bin", std::string(8 << 20, 'x')}};
const std::string IndexRequest = "GET /index.html HTTP/1.0\r\n\r\n";
const std::string Index = Ok("<html>Index</html>");

TEST(Listener, RefusesWhileInactiveAndAnswersAgainOnTheSamePort) {
    TTestBook book(Site);
    THTTPListener listener;
    book.Attach(listener);
    EXPECT_FALSE(listener.GetActive());
    listener.SetActive(true);
    listener.SetActive(true);  // no second socket, no failure
    const int port = listener.BoundPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(Exchange(port, IndexRequest), Index);

    listener.SetActive(false);
    listener.SetActive(false);
    EXPECT_FALSE(listener.GetActive());
    TClient refused(port);
    EXPECT_FALSE(refused.Connected());
    EXPECT_EQ(refused.Error(), ECONNREFUSED);

    // The closed connections of the first activation linger on the port; it binds all the same.
    listener.Port = port;
    listener.SetActive(true);
    EXPECT_EQ(listener.BoundPort(), port);
    EXPECT_EQ(Exchange(port, IndexRequest), Index);
}

TEST(Listener, ServesAnAcceptedConnectionToTheEndAfterDeactivation) {
    TTestBook book(Site);
    THTTPListener listener;
    std::atomic<bool> entered = false, release = false;
    listener.OnCommandGet = [&](THTTPRequestInfo& request, THTTPResponseInfo& response) {
        entered = true;
        WaitFor([&] { return release.load(); });
        ServeBookRequest(book.Reader, book.RequestLock, request, response);
    };
    listener.SetActive(true);
    const int port = listener.BoundPort();
    TClient client(port);
    client.Send(IndexRequest);
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    listener.SetActive(false);
    EXPECT_EQ(Exchange(port, IndexRequest), "<refused>");
    release = true;
    EXPECT_EQ(client.ReadAll(), Index);
}

// A book file that notices two reads at once: the reader has one shared position.
class TWatchedStream : public TStream {
public:
    explicit TWatchedStream(std::string bytes) : Inner(bytes) {}
    int64_t GetSize() const override { return Inner.GetSize(); }
    size_t Read(void* buffer, size_t count) override {
        const int now = ++InFlight;
        if (now > MaxInFlight) MaxInFlight = now;
        if (Armed && !Held.exchange(true)) {
            // Keep the first look-up busy until another request has reached the handler.
            SawParallel = WaitFor([&] { return HandlersEntered >= 2; });
        }
        if (Armed) std::this_thread::sleep_for(1ms);
        Inner.SetPosition(Position);
        const size_t done = Inner.Read(buffer, count);
        Position += int64_t(done);
        --InFlight;
        return done;
    }

    TMemoryStream Inner;
    std::atomic<bool> Armed = false, Held = false, SawParallel = false;
    std::atomic<int> InFlight = 0, MaxInFlight = 0, HandlersEntered = 0;
};

TEST(Listener, AnswersConcurrentRequestsWithLookUpsOneAtATime) {
    auto file = std::make_unique<TWatchedStream>(BookBytes(Site));
    TWatchedStream& watched = *file;
    TTestBook book(std::move(file));
    watched.Armed = true;
    THTTPListener listener;
    listener.OnCommandGet = [&](THTTPRequestInfo& request, THTTPResponseInfo& response) {
        ++watched.HandlersEntered;
        ServeBookRequest(book.Reader, book.RequestLock, request, response);
    };
    listener.SetActive(true);
    std::vector<std::unique_ptr<TClient>> clients;
    for (int i = 0; i < 6; ++i) {  // as many as a browser opens
        clients.push_back(std::make_unique<TClient>(listener.BoundPort()));
        clients.back()->Send(IndexRequest);
    }
    for (auto& client : clients) EXPECT_EQ(client->ReadAll(), Index);
    EXPECT_TRUE(watched.SawParallel);
    EXPECT_EQ(watched.MaxInFlight, 1);
}

TEST(Listener, OutlivesClientsThatGoAway) {
    TTestBook book(Site);
    THTTPListener listener;
    book.Attach(listener);
    listener.SetActive(true);
    const int port = listener.BoundPort();
    {
        TClient dropsMidRequest(port);
        dropsMidRequest.Send("GET /index.html HTTP/1.0\r\nHost: x\r\n");
    }
    {
        TClient dropsMidPost(port);
        dropsMidPost.Send("POST /index.html HTTP/1.0\r\nContent-Length: 100\r\n\r\nab");
    }
    for (int i = 0; i < 4; ++i) {
        // Gone before reading an 8 MB answer, with a reset or an orderly close: the writes fail
        // and must neither raise SIGPIPE nor keep the thread.
        TClient dropsMidResponse(port);
        dropsMidResponse.Send("GET /big.bin HTTP/1.0\r\n\r\n");
        if (i % 2) dropsMidResponse.Reset();
    }
    EXPECT_EQ(Exchange(port, IndexRequest), Index);
}

TEST(Listener, ReadsARequestThatArrivesInBits) {
    TTestBook book(Site);
    THTTPListener listener;
    book.Attach(listener);
    listener.SetActive(true);
    TClient client(listener.BoundPort());
    client.NoDelay();
    for (char c : std::string("GET /index.html HTTP/1.0\r\nHost: here\r\n\r\n")) {
        client.Send(std::string_view(&c, 1));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client.ReadAll(), Index);
}

// Unread bytes at close() make the kernel reset the connection and drop what it has not sent.
TEST(Listener, BytesAfterTheRequestDoNotCutTheAnswerShort) {
    TTestBook book(Site);
    THTTPListener listener;
    book.Attach(listener);
    listener.SetActive(true);
    TClient client(listener.BoundPort());
    client.Send("GET /big.bin HTTP/1.0\r\n\r\n" + std::string(100000, 'j'));
    std::this_thread::sleep_for(50ms);  // the answer fills the socket buffers before it is read
    const std::string received = client.ReadAll();
    EXPECT_EQ(received.size(), Ok(std::string(8 << 20, 'x')).size());
    EXPECT_TRUE(received == Ok(std::string(8 << 20, 'x')));
}

TEST(Listener, DestructionClosesOpenConnections) {
    TTestBook book(Site);
    auto listener = std::make_unique<THTTPListener>();
    book.Attach(*listener);
    listener->SetActive(true);
    TClient idle(listener->BoundPort());
    idle.Send("GET /index.html HTTP/1.0\r\n");  // and then nothing more
    // Accepted in order: once a later connection is answered, the idle one has its thread.
    EXPECT_EQ(Exchange(listener->BoundPort(), IndexRequest), Index);
    const auto start = std::chrono::steady_clock::now();
    listener.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(idle.ReadAll(), "");
}

TEST(Listener, BindFailuresCarryTheirTexts) {
    THTTPListener first, second;
    first.SetActive(true);
    second.Port = first.BoundPort();
    try {
        second.SetActive(true);
        FAIL() << "bound a port in use";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Could not bind socket. Address and port are already in use.");
    }
    EXPECT_FALSE(second.GetActive());
    first.SetActive(false);
    second.SetActive(true);  // the same port, tried again, is free now
    EXPECT_EQ(second.BoundPort(), second.Port);

    THTTPListener foreign;
    foreign.BoundIP = "192.0.2.1";  // not an address of this machine
    try {
        foreign.SetActive(true);
        FAIL() << "bound a foreign address";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), std::string("Socket Error #99\n") + std::strerror(EADDRNOTAVAIL));
    }
    EXPECT_FALSE(foreign.GetActive());
}

}  // namespace
