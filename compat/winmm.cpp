#include "compat/winmm.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "compat/sound.h"

using compat::Sound;

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The file a sound name stands for, or "" when there is none. A relative
// name is looked up in the current folder, then beside the executable, so
// the program finds its sounds wherever it is started from.
std::string soundPath(const char* name) {
  std::string given(name);
  std::replace(given.begin(), given.end(), '\\', '/');
  if (given.empty()) return {};
  fs::path p(given);
  if (isFile(p)) return given;
  if (p.is_absolute()) return {};
  std::error_code ec;
  fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / p;
  return !ec && isFile(beside) ? beside.string() : std::string();
}

// The one sound that plays in the background. Stopped before any other
// sound starts, and when the library goes away.
class BackgroundPlayer {
 public:
  ~BackgroundPlayer() { stop(); }

  void start(std::unique_ptr<Sound> sound) {
    stop_ = false;
    thread_ = std::thread([this, s = std::move(sound)] { s->play(stop_); });
  }

  void stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

BackgroundPlayer& player() {
  static BackgroundPlayer p;
  return p;
}

}  // namespace

extern "C" int32_t sndPlaySoundA(const char* name, uint32_t flags) {
  player().stop();
  if (name == nullptr) return 1;
  if ((flags & (SND_MEMORY | SND_LOOP)) != 0) return 0;
  std::string path = soundPath(name);
  if (path.empty()) return 0;
  std::unique_ptr<Sound> sound = Sound::open(path);
  if (sound == nullptr) return 0;
  if ((flags & SND_ASYNC) != 0) {
    player().start(std::move(sound));
  } else {
    sound->play(std::atomic<bool>{false});
  }
  return 1;
}
