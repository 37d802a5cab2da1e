#pragma once
// One HTTP/1.0 exchange on a connected socket: read the request, run the handler, write the
// response. Used by THTTPListener's connection threads.

#include "bookshell/server/PageServer.h"

#include <cstddef>

// Bounds on what a client may make the server hold; beyond them the connection is closed
// without an answer, as for any other request the server cannot parse.
constexpr size_t MaxLineLength = 8192;         // request line or one header line, without CR LF
constexpr size_t MaxHeaderLines = 100;         // continuation lines included
constexpr size_t MaxHeaderBytes = 64 * 1024;   // all header lines together
constexpr size_t MaxPostBody = 1024 * 1024;    // Content-Length of a POST
constexpr size_t BodyPieceSize = 8192;

// Serves the one request of the connection; the caller closes the socket afterwards.
// A request that cannot be answered (malformed, unsupported method or authorization scheme,
// limits exceeded, client gone) returns without writing anything.
void ServeHttpConnection(int socket, const TCommandGetEvent& onCommandGet);
