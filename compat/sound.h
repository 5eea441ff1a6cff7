// A WAV file opened for playing on ALSA's "default" device.
#pragma once

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <atomic>
#include <memory>
#include <string>

namespace compat {

class Sound {
 public:
  // nullptr when the file cannot be read as sound or the device cannot be
  // opened for it.
  static std::unique_ptr<Sound> open(const std::string& path);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Plays to the end, or until `stop` is set.
  void play(const std::atomic<bool>& stop);

 private:
  Sound() = default;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace compat
