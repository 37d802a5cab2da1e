#pragma once
// The page server's request handler: one book entry per request, looked up under the lock.

#include "bookshell/container/BookReader.h"
#include "bookshell/server/PageServer.h"

#include <mutex>

// Answers 200 with the inflated entry named by the document ("%20" read as a blank, nothing
// else decoded) and no Content-Type, or 404 with the fixed page. RequestLock is held for the
// whole look-up because the reader has one shared file position.
void ServeBookRequest(TBookReader& reader, std::mutex& requestLock, const THTTPRequestInfo& request,
                      THTTPResponseInfo& response);
