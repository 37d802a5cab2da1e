#pragma once
// Whether a coded frame stands alone, read from the codec's own bitstream: the index's key flags
// are not trusted for inter codecs, since some writers mark every frame key.

#include <cstddef>
#include <cstdint>

// A Cinepak frame stands alone when it has no inter-coded vectors, no partial codebook updates,
// every codebook it uses is sent in the frame, and its strips cover the picture.
bool CinepakFrameStandsAlone(const uint8_t* data, size_t size, int height);

// A 16-bit MS Video 1 frame stands alone when it codes every 4x4 block without a skip.
bool MsVideo1FrameStandsAlone(const uint8_t* data, size_t size, int width, int height);
