#include "pageplayer/media/WaveOut.h"

#include <gtest/gtest.h>
