/*
 * Carries one HTTP/1.0 exchange over a connected socket, in the order read, handle, write, drain.
 * ServeHttpConnection parses the request through a buffered socket reader into THTTPRequestInfo,
 * lets the callback fill THTTPResponseInfo, and turns that into a status line, headers and body.
 * Reading and sending report failure by returning false, and a request that fails to parse ends
 * the exchange before the handler runs. Apart from the callback, calls share no changing state.
 */
#include "bookshell/server/HttpConnection.h"

#include "common/Text.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

const char DefaultServerSoftware[] = "Winshoes/1.000";

// Buffered reads from the socket; every read gives up on end of stream or an error.
class TSocketReader {
public:
    explicit TSocketReader(int socket) : Socket(socket) {}

    // One line up to LF; a CR before the LF is dropped. False when the stream ends first or
    // the line grows beyond limit.
    bool ReadLine(std::string& line, size_t limit) {
        line.clear();
        // A line may span several fills, so each round appends what the buffer holds and refills
        // it once it is used up.
        for (;;) {
            if (Begin == End && !Fill()) return false;
            const char* start = Buffer + Begin;
            const char* lf = static_cast<const char*>(std::memchr(start, '\n', End - Begin));
            const size_t chunk = lf ? size_t(lf - start) : End - Begin;
            // Tested before appending, so line never holds more than limit + 1 characters. With a
            // limit of 8192, a line of 8192 characters and a CR passes; 8193 characters without a
            // CR pass here too, but fail the size test after the LF.
            if (line.size() + chunk > limit + 1) return false;  // +1: room for the CR
            line.append(start, chunk);
            Begin += chunk;
            if (lf) {
                ++Begin;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line.size() <= limit;
            }
        }
    }

    // Takes exactly count bytes, first those ReadLine left in the buffer, then more from the
    // socket. A count of 0 succeeds without touching the socket.
    bool ReadBytes(std::string& out, size_t count) {
        out.clear();
        out.reserve(count);
        while (out.size() < count) {
            if (Begin == End && !Fill()) return false;
            const size_t chunk = std::min(count - out.size(), End - Begin);
            out.append(Buffer + Begin, chunk);
            Begin += chunk;
        }
        return true;
    }

private:
    // Overwrites the buffer from its start, so it may be called only when nothing unread is left.
    // A peer that has finished sending (0) and an error both give false; an interrupted call is
    // repeated.
    bool Fill() {
        for (;;) {
            const ssize_t n = ::recv(Socket, Buffer, sizeof Buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            Begin = 0;
            End = size_t(n);
            return true;
        }
    }

    int Socket;
    // The unread bytes are those from Begin up to, but not including, End; equal values ask for a
    // refill.
    size_t Begin = 0, End = 0;
    // Small: a thread whose stack stays within the part the C library keeps mapped between
    // threads faults in no fresh pages.
    char Buffer[4096];
};

// Returns a view into text, valid only as long as the characters behind it. Text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of the first header line with that name, or nullopt.
std::optional<std::string_view> HeaderValue(const std::vector<std::string>& headers, std::string_view name) {
    // The result points into these strings, so they must stay unchanged while it is in use. A line
    // without a colon is passed over.
    for (const std::string& line : headers) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && SameText(Trim(std::string_view(line).substr(0, colon)), name))
            return Trim(std::string_view(line).substr(colon + 1));
    }
    return std::nullopt;
}

// Characters outside the base64 alphabet are skipped, so a sloppy client still gets its name.
std::string DecodeBase64(std::string_view text) {
    std::string out;
    // Each character shifts six bits in, and count tells how many low bits are still to be
    // written. For "TWFu", T (19) and W (22) give 1238 with count 12; eight bits go out as 1238 >>
    // 4 = 77, an 'M', and four remain. Bits already written are masked off, and fewer than eight
    // left at the end are dropped.
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') break;
        else continue;
        bits = (bits << 6) | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Reads the request; false means the connection gets no answer.
bool ReadRequest(TSocketReader& reader, THTTPRequestInfo& request) {
    std::string line;
    if (!reader.ReadLine(line, MaxLineLength)) return false;
    // The version follows the last blank, the method precedes the first: a target may hold blanks.
    const size_t last = line.rfind(' ');
    if (last == std::string::npos) return false;
    request.Version = line.substr(last + 1);
    line.resize(last);
    // The version is already cut off, so "GET /a b HTTP/1.0" yields the method "GET" and the
    // target "/a b". For "GET HTTP/1.0" no blank is left: the whole rest is the method and the
    // target is empty.
    const size_t first = line.find(' ');
    std::string method = line.substr(0, first);
    std::string target = first == std::string::npos ? std::string() : line.substr(first + 1);
    std::transform(method.begin(), method.end(), method.begin(), AsciiUpper);
    if (method != "GET" && method != "POST" && method != "HEAD") return false;
    request.Command = std::move(method);

    size_t headerBytes = 0;
    for (size_t count = 0;; ++count) {
        if (!reader.ReadLine(line, MaxLineLength)) return false;
        if (line.empty()) break;
        headerBytes += line.size();
        // The closing empty line is tested first and not counted. count is the number of lines
        // before this one, so the hundredth passes and the next is refused.
        if (count >= MaxHeaderLines || headerBytes > MaxHeaderBytes) return false;
        // A line that starts with a blank continues the header before it. The very first line has
        // nothing to join, so it is kept as an entry of its own.
        if ((line[0] == ' ' || line[0] == '\t') && !request.RawHeaders.empty())
            request.RawHeaders.back().append(" ").append(Trim(line));
        else
            request.RawHeaders.push_back(line);
    }

    // A POST keeps its target whole, including a '?', because QueryParams takes the body instead.
    if (request.Command == "POST") {
        request.Document = std::move(target);
        const auto length = HeaderValue(request.RawHeaders, "Content-Length");
        size_t size = 0;
        if (!length || length->empty()) return false;
        const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), size);
        // The number must fill the whole value: "12abc" stops at the 'a' and is refused, as are
        // "-1" and a number too large for size_t. The size limit has to be tested before ReadBytes
        // reserves that much memory.
        if (error != std::errc() || end != length->data() + length->size() || size > MaxPostBody) return false;
        if (!reader.ReadBytes(request.QueryParams, size)) return false;
    } else {
        const size_t query = target.find('?');
        if (query != std::string::npos) {
            request.QueryParams = target.substr(query + 1);
            target.resize(query);
        }
        request.Document = std::move(target);
    }

    if (const auto authorization = HeaderValue(request.RawHeaders, "Authorization")) {
        const size_t blank = authorization->find(' ');
        if (!SameText(authorization->substr(0, blank), "Basic")) return false;
        const std::string credentials =
            blank == std::string_view::npos ? std::string() : DecodeBase64(authorization->substr(blank + 1));
        // Only the first colon separates, so a password may contain others. Without one, the whole
        // text becomes the user name and the password stays empty.
        const size_t colon = credentials.find(':');
        request.AuthUsername = credentials.substr(0, colon);
        if (colon != std::string::npos) request.AuthPassword = credentials.substr(colon + 1);
    }
    return true;
}

// Writes every byte of the pieces; false when the peer is gone.
bool SendAll(int socket, iovec* pieces, int count, bool more) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE, which would by
        // default end the process. MSG_MORE tells the kernel that more data follows, so it may
        // hold back a partly filled segment.
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        size_t sent = size_t(n);
        // sendmsg may take fewer bytes than offered. Finished pieces are stepped over and a partly
        // sent one is advanced in place, so the caller's array is changed. With pieces of 100 and
        // 50 bytes and 120 sent, the second keeps 30 bytes, starting at its offset 20.
        while (count > 0 && sent >= pieces->iov_len) {
            sent -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + sent;
            pieces->iov_len -= sent;
        }
    }
    return true;
}

// Runs the callback and turns an exception into a 500 response. The message is copied inside the
// catch block because the exception may not outlive it; it stays empty for types not derived from
// std::exception. A body the handler had already set is replaced.
void RunHandler(const TCommandGetEvent& onCommandGet, THTTPRequestInfo& request, THTTPResponseInfo& response) {
    std::string message;
    try {
        if (onCommandGet) onCommandGet(request, response);
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
    }
    response.ResponseNo = 500;
    response.ResponseText = "Internal Server Error";
    response.ContentType = "text/html";
    response.ContentStream.reset();
    response.ContentText = std::move(message);
}

// Picks the body, builds the head and sends both. A status below 200 or from 500 up gets a small
// HTML body made from the status and ContentText, and ContentStream is ignored. ContentText may be
// moved out, so a response can be written only once.
void WriteResponse(int socket, const THTTPRequestInfo& request, THTTPResponseInfo& response) {
    std::string text;
    bool hasText = false;
    TStream* stream = nullptr;
    const std::string status = std::to_string(response.ResponseNo);
    if (response.ResponseNo < 200 || response.ResponseNo >= 500) {
        text = "<B>" + status + " " + response.ResponseText + "</B><P>" + response.ContentText.value_or("") + "\r\n";
        hasText = true;
    } else if (response.ContentText) {
        text = std::move(*response.ContentText);
        hasText = true;
    } else {
        stream = response.ContentStream.get();
    }

    std::string head;
    head.reserve(128);
    head.append("HTTP/1.0 ").append(status).append(" ").append(response.ResponseText).append("\r\n");
    head.append("Server: ")
        .append(response.ServerSoftware.empty() ? DefaultServerSoftware : response.ServerSoftware)
        .append("\r\n");
    if (!response.ContentType.empty()) head.append("Content-Type: ").append(response.ContentType).append("\r\n");
    // A length of -1 means neither text nor stream: the Content-Length line is left out, whereas
    // an empty text is announced as 0.
    const int64_t length = hasText ? int64_t(text.size()) : stream ? stream->GetSize() : -1;
    if (length >= 0) head.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
    head.append("\r\n");

    iovec pieces[2] = {{head.data(), head.size()}, {nullptr, 0}};
    // HEAD is answered with the length the body would have, but without the body.
    if (request.Command == "HEAD" || length <= 0) {
        SendAll(socket, pieces, 1, false);
        return;
    }
    if (hasText) {
        pieces[1] = {text.data(), text.size()};
        SendAll(socket, pieces, 2, false);
        return;
    }

    // The stream goes out from its start in pieces of at most 8192 bytes. A memory stream's
    // pieces are taken from its own buffer, many to a call, the first with the head.
    stream->SetPosition(0);
    if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
        constexpr int MaxPieces = 64;
        iovec batch[MaxPieces + 1] = {pieces[0]};
        // The head holds the first slot of the first call; later calls start again at slot 0. A
        // body of 20000 bytes becomes pieces of 8192, 8192 and 3616, which leave together with the
        // head.
        int count = 1;
        for (int64_t done = 0; done < length;) {
            const size_t piece = size_t(std::min<int64_t>(int64_t(BodyPieceSize), length - done));
            batch[count++] = {memory->Memory() + done, piece};
            done += int64_t(piece);
            if (count == MaxPieces + 1 || done == length) {
                if (!SendAll(socket, batch, count, done < length)) return;
                count = 0;
            }
        }
        return;
    }
    // Other streams are copied through this one buffer, so a piece must be sent before the next
    // Read overwrites it.
    std::string buffer(BodyPieceSize, '\0');
    int count = 1;
    for (int64_t done = 0; done < length;) {
        const size_t got = stream->Read(buffer.data(), size_t(std::min<int64_t>(int64_t(BodyPieceSize), length - done)));
        // The stream ended before the size it reported; without this the loop would never finish.
        if (got == 0) break;
        done += int64_t(got);
        pieces[count++] = {buffer.data(), got};
        if (!SendAll(socket, pieces, count, done < length)) return;
        count = 0;
    }
    if (count > 0) SendAll(socket, pieces, count, false);  // the head of a stream that gave nothing
}

// Bytes the client sent beyond the request would make close() reset the connection and could
// cost the client the response; read away what has arrived.
void DrainInput(int socket) {
    char buffer[4096];
    // MSG_DONTWAIT ends the loop once nothing is waiting, and the bound on total keeps a client
    // that goes on sending from holding the thread here.
    for (size_t total = 0; total < MaxPostBody;) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return;
        total += size_t(n);
    }
}

}  // namespace

void ServeHttpConnection(int socket, const TCommandGetEvent& onCommandGet) {
    THTTPRequestInfo request;
    {
        // The reader and its buffer are needed for the request only, so the block ends them before
        // the handler runs.
        TSocketReader reader(socket);
        if (!ReadRequest(reader, request)) return;
    }
    THTTPResponseInfo response;
    RunHandler(onCommandGet, request, response);
    WriteResponse(socket, request, response);
    response.ContentStream.reset();
    DrainInput(socket);
}
