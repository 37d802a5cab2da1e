#include "pageplayer/media/MediaPlayer.h"

#include "common/Files.h"
#include "pageplayer/media/MidiCheck.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Clips are decoded into memory whole; this keeps a stray huge file from being read at all.
constexpr size_t MaxClipFileSize = 64 * 1024 * 1024;
constexpr const char* SoundFontFolder = "/usr/share/sounds/sf2";
constexpr const char* GeneralMidiFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::mutex MixerLock;
bool MixerOpen = false;
// Channel numbers handed to players; a closed player's channel is given to the next one.
std::vector<int> FreeChannels;
int ChannelCount = 0;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}


// The General MIDI font named, or else any other font installed, so MIDI never depends on
// whatever the library would guess.
std::string SoundFont() {
    if (IsRegularFile(GeneralMidiFont))
        return GeneralMidiFont;
    std::vector<std::string> fonts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SoundFontFolder, error)) {
        const std::string path = entry.path().string();
        const std::string extension = Lower(entry.path().extension().string());
        // The library splits its list of fonts at ':' and ';'.
        if (extension == ".sf2" && path.find_first_of(":;") == std::string::npos && IsRegularFile(path))
            fonts.push_back(path);
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts.empty() ? std::string() : fonts.front();
}

// Once per process, at the first file opened; a device that failed is tried again next time.
void OpenMixer() {
    std::lock_guard guard(MixerLock);
    if (MixerOpen)
        return;
    // SDL picks the driver SDL_AUDIODRIVER names.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw EMediaError(SDL_GetError());
    Mix_Init(MIX_INIT_MID);
    // No changes allowed: SDL converts to what the hardware takes.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        std::string error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw EMediaError(error);
    }
    const std::string font = SoundFont();
    if (!font.empty())
        Mix_SetSoundFonts(font.c_str());
    MixerOpen = true;
}

int TakeChannel() {
    std::lock_guard guard(MixerLock);
    if (!FreeChannels.empty()) {
        const int channel = FreeChannels.back();
        FreeChannels.pop_back();
        return channel;
    }
    Mix_AllocateChannels(ChannelCount + 1);
    return ChannelCount++;
}

void GiveBackChannel(int channel) {
    std::lock_guard guard(MixerLock);
    FreeChannels.push_back(channel);
}

}  // namespace

bool IsMidiFileName(const std::string& fileName) {
    const std::string extension = Lower(std::filesystem::path(fileName).extension().string());
    return extension == ".mid" || extension == ".midi" || extension == ".rmi";
}

TMediaPlayer::~TMediaPlayer() {
    Close();
    if (FChannel >= 0)
        GiveBackChannel(FChannel);
}

void TMediaPlayer::Open() {
    Close();
    const bool midi = IsMidiFileName(FFileName);
    std::string why;
    std::optional<std::string> file = ReadRegularFile(FFileName, midi ? MaxMidiFileSize : MaxClipFileSize, &why);
    if (!file)
        throw EMediaError(why);
    std::string bytes = std::move(*file);
    if (bytes.empty())
        throw EMediaError("Cannot open file " + FFileName + ": file is empty");
    if (midi) {
        bytes = std::string(MidiFileData(bytes));
        if (!CheckMidiFile(bytes, why))
            throw EMediaError("Invalid MIDI file: " + why);
    } else if (LooksLikeMidi(bytes)) {
        // The clip decoder would render MIDI whole into memory, unchecked and without a bound on
        // its length; music is played as music, by its name.
        throw EMediaError("Cannot open file " + FFileName + ": MIDI music under a sound clip's name");
    }
    OpenMixer();
    if (midi)
        OpenMusic(std::move(bytes));
    else
        OpenClip(std::move(bytes));
}

void TMediaPlayer::OpenMusic(std::string bytes) {
    FMusicBytes = std::move(bytes);
    SDL_RWops* source = SDL_RWFromConstMem(FMusicBytes.data(), int(FMusicBytes.size()));
    if (source)
        FMusic = Mix_LoadMUSType_RW(source, MUS_MID, SDL_TRUE);
    if (!FMusic) {
        FMusicBytes.clear();
        throw EMediaError(Mix_GetError());
    }
}

void TMediaPlayer::OpenClip(std::string bytes) {
    // The clip is decoded whole here; the bytes are not needed afterwards.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (source)
        FChunk = Mix_LoadWAV_RW(source, SDL_TRUE);
    if (!FChunk)
        throw EMediaError(Mix_GetError());
    if (FChannel < 0)
        FChannel = TakeChannel();
}

void TMediaPlayer::Play() {
    // The library plays one piece of music at a time: playing ours stops any other player's
    // music, which that player then no longer plays. Clips each have a channel of their own.
    if (FMusic)
        Mix_PlayMusic(FMusic, 0);
    else if (FChunk)
        Mix_PlayChannel(FChannel, FChunk, 0);
}

void TMediaPlayer::Close() {
    if (FMusic) {
        // Freeing the music stops it only when it is still the one playing.
        Mix_FreeMusic(FMusic);
        FMusic = nullptr;
        FMusicBytes.clear();
    }
    if (FChunk) {
        Mix_HaltChannel(FChannel);
        Mix_FreeChunk(FChunk);
        FChunk = nullptr;
    }
}
