// WINMM stand-in: sndPlaySoundA plays a WAV file through ALSA's "default"
// device.
#pragma once

#include <cstdint>

inline constexpr uint32_t SND_SYNC = 0x0;       // play to the end, then return
inline constexpr uint32_t SND_ASYNC = 0x1;      // return at once while it plays
inline constexpr uint32_t SND_NODEFAULT = 0x2;  // no default sound for a missing file
inline constexpr uint32_t SND_MEMORY = 0x4;     // not supported: name is no file name
inline constexpr uint32_t SND_LOOP = 0x8;       // not supported

extern "C" {
// 1 when the sound plays (or, with SND_ASYNC, has started); 0 for a missing
// file, a missing device or a flag this stand-in does not support. No
// system default sound is ever played, so SND_NODEFAULT changes nothing.
// A relative name is looked up in the current folder, then in the
// executable's. Every call first stops a sound still playing in the
// background; a null name only does that.
int32_t sndPlaySoundA(const char* name, uint32_t flags);
}
