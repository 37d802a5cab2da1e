#pragma once
// Films: filled in by the film reader.

#include "pageplayer/media/AudioStream.h"
