#include "pageplayer/media/AviFile.h"
