#pragma once
// The structure of a Standard MIDI File, checked before the file reaches the synthesizer: the
// library's own reader is known to spin for ever on some damaged files, so nothing it has not seen
// parse completely here is handed to it.

#include <cstddef>
#include <string>
#include <string_view>

// Larger files are refused unread; page music is a few kilobytes.
constexpr size_t MaxMidiFileSize = 16 * 1024 * 1024;
// Events over all tracks; a file within the size cap needs far fewer to be music.
constexpr size_t MaxMidiEvents = 4'000'000;

// The Standard MIDI File inside a RIFF MIDI (.rmi) file, or the bytes as they are when they are not
// one; a wrapper without a whole data chunk gives no bytes.
std::string_view MidiFileData(std::string_view bytes);

// True for MIDI content, wrapped or not, whatever the file's name.
bool LooksLikeMidi(std::string_view bytes);

// True for a well-formed file; otherwise false with why telling what is wrong, for a message.
bool CheckMidiFile(std::string_view bytes, std::string& why);
