#include "thumbnails.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "admin.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"

extern char** environ;

namespace vexo::store {

namespace fs = std::filesystem;

namespace {

// The largest level text handed to the renderer (the game reads up to 16 MiB).
constexpr std::size_t kMaxRenderText = std::size_t{16} << 20;

bool is_png(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, sizeof head);
  return in.gcount() == 8 && std::string_view(head, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

bool write_whole(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

Thumbnails::Thumbnails(std::string dir, std::string renderer, std::FILE* log)
    : dir_(std::move(dir)), renderer_(std::move(renderer)), log_(log) {
  std::error_code ec;
  if (renderer_.empty()) return;  // placeholders only: no folder needed
  if (dir_.empty()) problem_ = "no folder for the pictures";
  else if (fs::create_directories(dir_, ec); ec) problem_ = "cannot create " + dir_ + ": " + ec.message();
  else if (::access(dir_.c_str(), W_OK) != 0) problem_ = "cannot write to " + dir_;
  if (problem_.empty())
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
}

Thumbnails::~Thumbnails() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

// Named by a hash of the shelf and level, never by the level's own text.
std::string Thumbnails::base_name(const LevelKey& key, std::int64_t rev) const {
  return md5_hex(std::string(key.shelf == Shelf::slot ? "slot:" : "name:") + key.id).substr(0, 20) + "-r" +
         std::to_string(rev);
}

Thumbnails::State Thumbnails::state(const LevelKey& key, std::int64_t rev, std::string& png) {
  if (!problem_.empty() || renderer_.empty()) return State::failed;
  const std::string base = base_name(key, rev);
  const std::string path = dir_ + "/" + base + ".png";
  std::error_code ec;
  if (fs::exists(path, ec)) {
    png = path;
    return State::ready;
  }
  if (fs::exists(dir_ + "/" + base + ".failed", ec)) return State::failed;
  std::lock_guard lock(mutex_);
  return pending_.count(base) ? State::pending : State::missing;
}

void Thumbnails::request(const LevelKey& key, std::int64_t rev, std::string payload) {
  if (!problem_.empty() || renderer_.empty()) return;
  const std::string base = base_name(key, rev);
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || pending_.count(base)) return;
    if (queue_.size() >= kQueueCapacity) {
      log_line("vexo-store: thumbnail queue full; " + describe(key) + " rev " + std::to_string(rev) +
               " is drawn when the gallery shows it");
      return;
    }
    pending_.insert(base);
    queue_.push_back(Job{key, rev, std::move(payload)});
  }
  wake_.notify_one();
}

void Thumbnails::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

void Thumbnails::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
    }
    render(job);
    {
      std::lock_guard lock(mutex_);
      pending_.erase(base_name(job.key, job.rev));
      --busy_;
    }
    idle_.notify_all();
  }
}

void Thumbnails::render(const Job& job) {
  const std::string base = base_name(job.key, job.rev);
  std::uint64_t n;
  {
    std::lock_guard lock(mutex_);
    n = ++counter_;
  }
  // The game shows the file's name above the level: the slot's number, or a plain word.
  const std::string work = dir_ + "/work-" + std::to_string(::getpid()) + "-" + std::to_string(n);
  char file_name[32] = "level.txt";
  if (int slot = 0; job.key.shelf == Shelf::slot && parse_slot(job.key.id, slot))
    std::snprintf(file_name, sizeof file_name, "slot-%03d.txt", slot);
  const std::string level_file = work + "/" + file_name, png = work + "/picture.png";

  std::string text, error;
  const StorePayloadText kind = store_payload_text(job.payload, text, kMaxRenderText);
  if (kind == StorePayloadText::not_base64 || kind == StorePayloadText::not_inflated) error = "not level text";
  else if (std::error_code made; !fs::create_directory(work, made) || !write_whole(level_file, text))
    error = "cannot write " + level_file;
  else error = run_renderer(level_file, png);
  if (error.empty() && !is_png(png)) error = "the renderer wrote no PNG";

  std::error_code ec;
  if (error.empty()) {
    // Renamed into place whole, so a reader (of this or another store) never sees half a file.
    fs::rename(png, dir_ + "/" + base + ".png", ec);
    if (ec) error = "cannot keep the picture: " + ec.message();
  }
  fs::remove_all(work, ec);
  if (!error.empty()) {
    write_whole(dir_ + "/" + base + ".failed", error + "\n");
    log_line("vexo-store: thumbnail of " + describe(job.key) + " rev " + std::to_string(job.rev) +
             " failed: " + error + "; showing the placeholder");
    return;
  }
  // Older revisions' pictures stay: the gallery shows every revision.
}

std::string Thumbnails::run_renderer(const std::string& level_file, const std::string& png) {
  // An argument vector, never a shell; the only names in it are the store's own work files.
  std::vector<std::string> args{renderer_,  "level", "play", level_file, "--frames", std::to_string(kFrames),
                                "--screenshot", png};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string_view v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
    env_strings.emplace_back(v);
  }
  env_strings.emplace_back("SDL_VIDEODRIVER=offscreen");
  env_strings.emplace_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The store blocks its stop signals in every thread; the renderer must not inherit that.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return "cannot run " + renderer_ + ": " + std::strerror(spawned);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRenderTimeoutMs);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return "lost the renderer";
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return "the renderer took longer than " + std::to_string(kRenderTimeoutMs / 1000) + " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status)) return "the renderer exited with status " + std::to_string(WEXITSTATUS(status));
  return "the renderer was stopped by signal " + std::to_string(WTERMSIG(status));
}

void Thumbnails::log_line(const std::string& line) {
  if (!log_) return;
  const std::string whole = line + "\n";  // one write, not interleaved with request lines
  std::fwrite(whole.data(), 1, whole.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
