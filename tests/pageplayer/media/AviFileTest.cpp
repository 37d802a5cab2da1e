#include "pageplayer/media/AviFile.h"

#include <gtest/gtest.h>
