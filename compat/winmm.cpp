#include "compat/winmm.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include <dlfcn.h>

#include "platform/files.h"

namespace compat {
class Sound;
}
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
  std::string given = platform::hostPath(name);
  if (given.empty()) return {};
  fs::path p(given);
  if (isFile(p)) return given;
  if (p.is_absolute()) return {};
  std::error_code ec;
  fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / p;
  return !ec && isFile(beside) ? beside.string() : std::string();
}

// The sound library, loaded from beside this one at the first play.
class SoundLibrary {
 public:
  static SoundLibrary& get() {
    static SoundLibrary library;
    return library;
  }
  bool loaded() const { return open_ && play_ && close_; }
  Sound* open(const std::string& path) const { return open_(path.c_str()); }
  void play(Sound* s, const std::atomic<bool>& stop) const { play_(s, &stop); }
  void close(Sound* s) const { close_(s); }

 private:
  SoundLibrary() {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&sndPlaySoundA), &self) == 0 || self.dli_fname == nullptr) return;
    std::string path = fs::path(self.dli_fname).parent_path() / "libqx_sound.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    open_ = reinterpret_cast<Sound* (*)(const char*)>(dlsym(handle, "qx_sound_open"));
    play_ = reinterpret_cast<void (*)(Sound*, const std::atomic<bool>*)>(dlsym(handle, "qx_sound_play"));
    close_ = reinterpret_cast<void (*)(Sound*)>(dlsym(handle, "qx_sound_close"));
  }
  Sound* (*open_)(const char*) = nullptr;
  void (*play_)(Sound*, const std::atomic<bool>*) = nullptr;
  void (*close_)(Sound*) = nullptr;
};

// A sound of the library, closed when it goes.
struct SoundDeleter {
  void operator()(Sound* s) const { SoundLibrary::get().close(s); }
};
using SoundPtr = std::unique_ptr<Sound, SoundDeleter>;

SoundPtr openSound(const std::string& path) {
  const SoundLibrary& library = SoundLibrary::get();
  return SoundPtr(library.loaded() ? library.open(path) : nullptr);
}

// The one sound that plays in the background. Stopped before any other
// sound starts, and when the library goes away.
class BackgroundPlayer {
 public:
  ~BackgroundPlayer() { stop(); }

  void start(SoundPtr sound) {
    stop_ = false;
    thread_ = std::thread([this, s = std::move(sound)] { SoundLibrary::get().play(s.get(), stop_); });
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
  SoundPtr sound = openSound(path);
  if (sound == nullptr) return 0;
  if ((flags & SND_ASYNC) != 0) {
    player().start(std::move(sound));
  } else {
    SoundLibrary::get().play(sound.get(), std::atomic<bool>{false});
  }
  return 1;
}
