/*
 * Answers a page request by turning the document into an entry name and inflating that entry into
 * a fresh memory stream for the response.
 */
#include "bookshell/server/BookRequest.h"

namespace {

const char NotFoundText[] = "<h2>HTTP Error 404</h2><p><strong>404 Not Found</strong></p>";

std::string EntryName(const std::string& document) {
    std::string name;
    name.reserve(document.size());
    for (size_t i = 0; i < document.size(); ++i) {
        // Near the end compare sees fewer than three characters, so a trailing "%2" is copied as
        // it stands.
        if (document.compare(i, 3, "%20") == 0) {
            name.push_back(' ');
            i += 2;
        } else {
            name.push_back(document[i]);
        }
    }
    return name;
}

}  // namespace

void ServeBookRequest(TBookReader& reader, std::mutex& requestLock, const THTTPRequestInfo& request,
                      THTTPResponseInfo& response) {
    std::lock_guard lock(requestLock);
    auto stream = std::make_unique<TMemoryStream>();
    // Any failed extraction ends in the 404 branch, not just an unknown name; the partly filled
    // stream is then dropped and never reaches the response.
    if (reader.ExtractEntry(EntryName(request.Document), *stream)) {
        response.ResponseNo = 200;
        response.ResponseText = "OK";
        response.ContentStream = std::move(stream);
        response.ContentType.clear();  // the browser judges the kind of content itself
    } else {
        response.ResponseNo = 404;
        response.ResponseText = "Not Found";
        response.ContentText = NotFoundText;
    }
}
