#include "pageplayer/media/WaveOut.h"
