#include "compat/sound.h"

#include <vector>

namespace compat {

namespace {

constexpr unsigned kLatencyUs = 200000;
constexpr sf_count_t kChunkFrames = 4096;

// ALSA reports a missing device on standard error as well; the caller only
// needs to know that nothing plays.
void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<Sound> Sound::open(const std::string& path) {
  static const bool silenced = (snd_lib_error_set_handler(quiet), true);
  (void)silenced;
  std::unique_ptr<Sound> s(new Sound);
  s->file_ = sf_open(path.c_str(), SFM_READ, &s->info_);
  if (s->file_ == nullptr) return nullptr;
  // Opened without blocking, so that a device busy elsewhere fails at once
  // instead of waiting; the writes then block as playing needs.
  if (snd_pcm_open(&s->pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    s->pcm_ = nullptr;
    return nullptr;
  }
  if (snd_pcm_nonblock(s->pcm_, 0) < 0 ||
      snd_pcm_set_params(s->pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(s->info_.channels), static_cast<unsigned>(s->info_.samplerate),
                         1, kLatencyUs) < 0) {
    return nullptr;
  }
  return s;
}

Sound::~Sound() {
  if (pcm_ != nullptr) snd_pcm_close(pcm_);
  if (file_ != nullptr) sf_close(file_);
}

void Sound::play(const std::atomic<bool>& stop) {
  const auto channels = static_cast<size_t>(info_.channels);
  std::vector<short> chunk(static_cast<size_t>(kChunkFrames) * channels);
  sf_count_t frames;
  while (!stop && (frames = sf_readf_short(file_, chunk.data(), kChunkFrames)) > 0) {
    for (sf_count_t done = 0; done < frames && !stop;) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, chunk.data() + done * channels, frames - done);
      if (n < 0 && snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return;
      if (n > 0) done += n;
    }
  }
  if (stop) {
    snd_pcm_drop(pcm_);
  } else {
    snd_pcm_drain(pcm_);
  }
}

}  // namespace compat

// The entry points WINMM finds when it first plays: the sound libraries are
// loaded only then, not with every program that links WINMM.
extern "C" {
__attribute__((visibility("default"))) compat::Sound* qx_sound_open(const char* path) {
  return compat::Sound::open(path).release();
}
__attribute__((visibility("default"))) void qx_sound_play(compat::Sound* sound, const std::atomic<bool>* stop) {
  sound->play(*stop);
}
__attribute__((visibility("default"))) void qx_sound_close(compat::Sound* sound) { delete sound; }
}
