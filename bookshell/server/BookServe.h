#pragma once
// booktool serve: the page server without a window, always active.

#include "bookshell/container/BookReader.h"

#include <ostream>

// Listens on 127.0.0.1:port (0: any free port), writes the home page's URL and a line break to
// out, and serves until SIGINT or SIGTERM arrives. Returns 0 after a clean stop, 1 when the
// listener cannot start or the book names no home page (the message goes to stderr).
// Blocks SIGINT and SIGTERM in the calling thread while it runs; call it before starting
// other threads, so that none of them takes those signals instead.
int RunBookServer(TBookReader& reader, int port, std::ostream& out);
