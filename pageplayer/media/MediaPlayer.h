#pragma once
// A media player without a display: plays a sound clip or a piece of music once, from the start,
// and returns at once. The device is chosen by the file's extension: MIDI files go to the
// synthesizer, everything else is decoded as a clip by its content. The mixer plays one piece of
// music at a time: a player that plays music takes it over from any other player's music.

#include "common/Errors.h"

#include <string>
#include <utility>

struct Mix_Chunk;
struct _Mix_Music;

// A file or the audio device could not be opened; the text is the device's.
class EMediaError : public Exception {
public:
    using Exception::Exception;
};

class TMediaPlayer {
public:
    TMediaPlayer() = default;
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;
    ~TMediaPlayer();

    void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
    const std::string& FileName() const { return FFileName; }

    // Closes what is open, then opens FileName; throws EMediaError when it cannot be played.
    void Open();
    // From the beginning, once; does nothing when nothing is open.
    void Play();
    // Stops the sound and frees the file.
    void Close();
    bool IsOpen() const { return FChunk || FMusic; }

private:
    void OpenMusic(std::string bytes);
    void OpenClip(std::string bytes);

    std::string FFileName;
    // The bytes the music is read from, kept as long as the music may read them.
    std::string FMusicBytes;
    _Mix_Music* FMusic = nullptr;
    Mix_Chunk* FChunk = nullptr;
    int FChannel = -1;
};

// True for the extensions played as MIDI music (.mid .midi .rmi, any case).
bool IsMidiFileName(const std::string& fileName);
