#pragma once
// Inside the film reader: making the two streams of an opened film.

#include "pageplayer/media/AviFile.h"

#include <memory>
#include <string>

std::unique_ptr<TAviVideoStream> OpenVideoStream(std::shared_ptr<TByteSource> source, const TAviHeaders& headers,
                                                  size_t streamList, TAviOpenError& error, std::string& why);
// nullptr when the track cannot be delivered (no decoder, absurd format); the film plays silent.
std::unique_ptr<TAviAudioStream> OpenAudioStream(std::shared_ptr<TByteSource> source, const TAviHeaders& headers,
                                                        size_t streamList);
