// sndPlaySoundA with ALSA's "default" device pointed at a file (or a FIFO),
// so that what was played can be read back. Each play runs in a child
// process, which reads the test HOME's .asoundrc when ALSA first starts.
#include "compat/winmm.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "native/procedures.h"
#include "platform/cp1256.h"

namespace native {
namespace {

namespace fs = std::filesystem;
using platform::operator""_cp1256;

constexpr int kWait = 20000;  // ms; only a broken play comes near it

// A play in a child process. The child reports the result, then stays
// until released, so a sound that plays in the background can finish.
class Child {
 public:
  Child(const fs::path& home, const fs::path& folder, const std::function<int()>& play) {
    int result[2], release[2];
    if (pipe(result) != 0 || pipe(release) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(result[0]);
      close(release[1]);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      unsetenv("ALSA_CONFIG_PATH");
      int r = chdir(folder.c_str()) == 0 ? play() : -1;
      if (write(result[1], &r, sizeof r) != sizeof r) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(result[1]);
    close(release[0]);
    resultFd_ = result[0];
    releaseFd_ = release[1];
  }

  ~Child() {
    close(releaseFd_);
    close(resultFd_);
    for (int i = 0; i < kWait / 10 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
  }

  // The play's result, when it comes within the time.
  std::optional<int> result(int timeoutMs) {
    pollfd p{resultFd_, POLLIN, 0};
    int r;
    if (poll(&p, 1, timeoutMs) != 1 || read(resultFd_, &r, sizeof r) != sizeof r) return std::nullopt;
    return r;
  }

 private:
  pid_t pid_;
  int resultFd_, releaseFd_;
};

// Everything written into a FIFO until its writer closes it; nullopt when
// nothing comes within the time.
std::optional<std::string> drain(int fd) {
  std::string data;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kWait) != 1) return std::nullopt;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return data;
    if (n > 0) data.append(buffer, static_cast<size_t>(n));
  }
}

std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/native-sound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    out_ = home_ / "out.raw";
    wav_ = home_ / "tone.wav";
    writeWav(wav_, 2000);
  }
  void TearDown() override { fs::remove_all(home_); }

  // A mono 16-bit WAV of varied samples; samples_ keeps their bytes.
  void writeWav(const fs::path& path, size_t frames) {
    std::vector<short> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<short>((i * 2654435761u) >> 16);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(sf_writef_short(f, samples.data(), static_cast<sf_count_t>(frames)), static_cast<sf_count_t>(frames));
    sf_close(f);
    samples_.assign(reinterpret_cast<const char*>(samples.data()), frames * sizeof(short));
  }

  void useDevice(const std::string& pcm) { std::ofstream(home_ / ".asoundrc") << "pcm.!default { " << pcm << " }\n"; }
  void useOutputFile() { useDevice("type file slave.pcm \"null\" file \"" + out_.string() + "\" format \"raw\""); }

  // The result of one play in a child, started in `folder`.
  std::optional<int> play(const std::function<int()>& fn, const fs::path& folder) {
    Child child(home_, folder, fn);
    return child.result(kWait);
  }
  std::optional<int> play(const std::function<int()>& fn) { return play(fn, home_); }

  fs::path home_, out_, wav_;
  std::string samples_;
};

TEST_F(SoundTest, PlaysEverySampleOfTheFile) {
  useOutputFile();
  EXPECT_EQ(play([&] { return sndPlaySoundA(wav_.c_str(), SND_SYNC); }), 1);
  EXPECT_EQ(fileBytes(out_), samples_);
}

TEST_F(SoundTest, TheBridgeHandsOverTheName) {
  useOutputFile();
  auto viaBridge = [] {
    std::vector<platform::Value> args{"sndPlaySoundA", "WINMM.DLL", "tone.wav", 0};
    return static_cast<int>(CALLDLL32(args).number());
  };
  EXPECT_EQ(play(viaBridge), 1);
  EXPECT_EQ(fileBytes(out_), samples_);
}

// The program's texts are Windows-1256; the file's name is the host's UTF-8.
TEST_F(SoundTest, ANameInArabicPlaysTheFileOfThatName) {
  useOutputFile();
  fs::create_directory(home_ / "أصوات");
  fs::copy_file(wav_, home_ / "أصوات" / "بسم.wav");
  const std::string name(R"(أصوات\بسم.wav)"_cp1256);
  EXPECT_EQ(play([&] { return sndPlaySoundA(name.c_str(), SND_SYNC); }), 1);
  EXPECT_EQ(fileBytes(out_), samples_);
}

TEST_F(SoundTest, ARelativeNameIsFoundBesideTheExecutable) {
  useOutputFile();
  const std::string name = "native-sound-" + std::to_string(getpid()) + ".wav";
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / name;
  fs::copy_file(wav_, beside);
  fs::create_directory(home_ / "elsewhere");
  auto result = play([&] { return sndPlaySoundA(name.c_str(), SND_SYNC); }, home_ / "elsewhere");
  fs::remove(beside);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(fileBytes(out_), samples_);
}

TEST_F(SoundTest, AMissingFileGivesZeroWithoutSound) {
  useOutputFile();
  for (uint32_t flags : {SND_SYNC, SND_NODEFAULT, SND_ASYNC, SND_ASYNC | SND_NODEFAULT}) {
    EXPECT_EQ(play([&] { return sndPlaySoundA("missing.wav", flags); }), 0) << flags;
  }
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(SoundTest, AMissingDeviceGivesZero) {
  useDevice("type hw card 31");
  for (uint32_t flags : {SND_SYNC, SND_ASYNC}) {
    EXPECT_EQ(play([&] { return sndPlaySoundA(wav_.c_str(), flags); }), 0) << flags;
  }
}

TEST_F(SoundTest, RefusesWhatItDoesNotSupport) {
  useOutputFile();
  for (uint32_t flags : {SND_MEMORY, SND_LOOP}) {
    EXPECT_EQ(play([&] { return sndPlaySoundA(wav_.c_str(), flags); }), 0) << flags;
  }
  EXPECT_FALSE(fs::exists(out_));
}

// The device writes into a FIFO that the test reads: a sound longer than
// what the FIFO and the device buffer hold cannot finish before the test
// has read it.
class FifoSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    writeWav(wav_, 3 * 44100);
    ASSERT_EQ(mkfifo(out_.c_str(), 0600), 0);
    useOutputFile();
    // Opened first, without blocking, so the device's open does not wait.
    fifo_ = open(out_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo_, 0);
  }
  void TearDown() override {
    close(fifo_);
    SoundTest::TearDown();
  }
  int fifo_ = -1;
};

TEST_F(FifoSoundTest, WithoutAsyncReturnsOnlyAfterTheEnd) {
  Child child(home_, home_, [&] { return sndPlaySoundA(wav_.c_str(), SND_SYNC); });
  EXPECT_EQ(child.result(300), std::nullopt);
  EXPECT_EQ(drain(fifo_), samples_);
  EXPECT_EQ(child.result(kWait), 1);
}

TEST_F(FifoSoundTest, AsyncReturnsAtOnceWhileItPlays) {
  Child child(home_, home_, [&] { return sndPlaySoundA(wav_.c_str(), SND_ASYNC); });
  EXPECT_EQ(child.result(kWait), 1);
  EXPECT_EQ(drain(fifo_), samples_);
}

}  // namespace
}  // namespace native
