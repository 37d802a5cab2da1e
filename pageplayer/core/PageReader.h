#pragma once
// Reading a page file into a page window: the resource header, then one pass over the component
// stream that applies every value as it is read, so the first fault in stream order is the one
// raised. Faults carry the player's message texts; names in them are the stored bytes.

#include "pageplayer/toolkit/ClassRegistry.h"

#include <string>
#include <string_view>

class TOutputForm;
class TCustomForm;

// Objects and collections nest no deeper than this, and a page holds no more objects and
// collection items than that; a stream beyond either is "Invalid stream format". Real pages hold
// tens of components; the limits keep a hostile file from taking the stack, memory or time.
constexpr int MaxPageNesting = 64;
constexpr int MaxPageObjects = 16384;

// Raises "Cannot open file %s" when the file cannot be opened for reading.
void ReadPageFile(const std::string& fileName, TOutputForm* window);

// The same reading over bytes already in memory, with a chosen class registry (tests, pagetool,
// fuzzing). The window is the root: any form whose published operations events bind to.
void ReadPageBytes(std::string_view bytes, TCustomForm* window, const TClassRegistry& registry = ClassRegistry());
