#include "thumbnails.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "admin.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"

namespace vexo::store {

namespace fs = std::filesystem;

namespace {

// The largest level text handed to the renderer (the game reads up to 16 MiB).
constexpr std::size_t kMaxRenderText = std::size_t{16} << 20;

bool is_png(std::string_view bytes) { return bytes.rfind(std::string_view("\x89PNG\r\n\x1a\n", 8), 0) == 0; }

bool write_whole(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

Thumbnails::Thumbnails(std::string dir, Runner* runner, std::FILE* log)
    : dir_(std::move(dir)), runner_(runner), log_(log) {
  std::error_code ec;
  if (!runner_) return;  // placeholders only: no folder needed
  if (dir_.empty()) problem_ = "no folder for the pictures";
  else if (fs::create_directories(dir_, ec); ec) problem_ = "cannot create " + dir_ + ": " + ec.message();
  else if (::access(dir_.c_str(), W_OK) != 0) problem_ = "cannot write to " + dir_;
  if (problem_.empty() && !runner_->problem().empty()) problem_ = runner_->problem();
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
  if (!problem_.empty() || !runner_) return State::failed;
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
  if (!problem_.empty() || !runner_) return;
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
  const std::string file_name = "level.txt";

  std::string text, error;
  const StorePayloadText kind = store_payload_text(job.payload, text, kMaxRenderText);
  RunResult run;
  if (kind == StorePayloadText::not_base64 || kind == StorePayloadText::not_inflated) {
    error = "not level text";
  } else {
    RunJob draw;
    // The level area alone: none of the play room's countdown, title, buttons or pointer.
    draw.args = {"level", "play", file_name, "--picture", "--frames", std::to_string(kFrames),
                 "--screenshot", "picture.png"};
    draw.inputs = {{file_name, std::move(text)}};
    draw.outputs = {"picture.png"};
    run = runner_->run(draw);
    if (!run.ok()) error = "the renderer " + run.reason;
    else if (!is_png(run.files["picture.png"])) error = "the renderer wrote no PNG";
  }
  if (error.empty()) {
    // Written beside and renamed into place whole, so a reader never sees half a file.
    const std::string tmp = dir_ + "/" + base + ".png.tmp-" + std::to_string(::getpid());
    std::error_code ec;
    if (!write_whole(tmp, run.files["picture.png"])) error = "cannot write " + tmp;
    else if (fs::rename(tmp, dir_ + "/" + base + ".png", ec); ec) error = "cannot keep the picture: " + ec.message();
    if (!error.empty()) fs::remove(tmp, ec);
  }
  if (!error.empty()) {
    write_whole(dir_ + "/" + base + ".failed", error + "\n");
    log_line("vexo-store: thumbnail of " + describe(job.key) + " rev " + std::to_string(job.rev) +
             " failed: " + error + "; showing the placeholder");
  }
  // Older revisions' pictures stay: the gallery shows every revision.
}

void Thumbnails::log_line(const std::string& line) {
  if (!log_) return;
  const std::string whole = line + "\n";  // one write, not interleaved with request lines
  std::fwrite(whole.data(), 1, whole.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
