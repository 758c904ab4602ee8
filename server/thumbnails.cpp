/*
 * Draws level pictures in background threads and answers what the gallery can show for a revision.
 * A request puts the stored payload in a bounded queue; a worker takes it, claims the revision in
 * the database, runs the renderer and records either the PNG or a failure there. The database row
 * decides first what state is reported, and the process's own pending set only fills in for jobs
 * that no worker has claimed yet. Queue, pending set, busy count and stop flag share one mutex,
 * which is not held while drawing.
 */
#include "thumbnails.hpp"

#include <filesystem>

#include "admin.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"

namespace vexo::store {

namespace fs = std::filesystem;

namespace {

// The largest level text handed to the renderer (the game reads up to 16 MiB).
constexpr std::size_t kMaxRenderText = std::size_t{16} << 20;

// Checks the eight signature bytes only, not whether the picture decodes.
bool is_png(std::string_view bytes) { return bytes.rfind(std::string_view("\x89PNG\r\n\x1a\n", 8), 0) == 0; }

}  // namespace

Thumbnails::Thumbnails(PictureStorage* pictures, Runner* runner, std::FILE* log)
    : Thumbnails(pictures, runner, log, Timing{}) {}

Thumbnails::Thumbnails(PictureStorage* pictures, Runner* runner, std::FILE* log, Timing timing)
    : pictures_(pictures), runner_(pictures ? runner : nullptr), log_(log), timing_(timing) {
  // Returning here leaves problem_ empty, which is why state() and request() test runner_ as well.
  if (!runner_) return;  // those drawn already are shown, nothing is drawn
  // The claim has to outlast the longest run, otherwise another store could take over a drawing
  // still under way.
  if (timing_.lease.count() <= 0) timing_.lease = runner_->limits().wall() + std::chrono::seconds(10);
  // Set before the workers start and not changed afterwards, so it is read without the mutex.
  problem_ = runner_->problem();
  if (problem_.empty())
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
}

Thumbnails::~Thumbnails() {
  {
    // Setting the flag under the mutex keeps a worker from missing the wake-up between testing its
    // condition and going to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

namespace {
std::pair<std::string, std::int64_t> job_name(const LevelKey& key, std::int64_t rev) {
  return {std::string(key.shelf == Shelf::slot ? "slot:" : "name:") + key.id, rev};
}
}  // namespace

Thumbnails::State Thumbnails::state(const LevelKey& key, std::int64_t rev, std::string& png) {
  if (!pictures_) return State::failed;
  Picture p;
  if (const std::string error = pictures_->picture(key, rev, p); !error.empty()) {
    log_line("vexo-store: picture of " + describe(key) + " rev " + std::to_string(rev) + ": " + error);
    return State::failed;
  }
  switch (p.state) {
    case Picture::State::ready: png = std::move(p.png); return State::ready;
    case Picture::State::failed: return State::failed;
    case Picture::State::drawing: return State::pending;  // by this store or another
    case Picture::State::none: break;
  }
  // Nothing will draw it here: the placeholder for good.
  if (!problem_.empty() || !runner_) return State::failed;
  // The row still says none while a job waits in the queue, since claiming happens only when a
  // worker renders it. Missing therefore means that this process has not been asked, or no longer
  // has the job.
  std::lock_guard lock(mutex_);
  return pending_.count(job_name(key, rev)) ? State::pending : State::missing;
}

void Thumbnails::request(const LevelKey& key, std::int64_t rev, std::string payload) {
  if (!problem_.empty() || !runner_) return;
  {
    std::lock_guard lock(mutex_);
    // The insertion doubles as the duplicate check: a revision queued or being drawn is not queued
    // again.
    if (stopping_ || !pending_.insert(job_name(key, rev)).second) return;
    if (queue_.size() >= kQueueCapacity) {
      // Without this the refused job would be reported as pending for good, and later requests for
      // it would be turned away as duplicates.
      pending_.erase(job_name(key, rev));
      log_line("vexo-store: thumbnail queue full; " + describe(key) + " rev " + std::to_string(rev) +
               " is drawn when the gallery shows it");
      return;
    }
    queue_.push_back(Job{key, rev, std::move(payload)});
  }
  wake_.notify_one();
}

void Thumbnails::wait_idle() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, because a job leaves it before its drawing begins.
  idle_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

std::size_t Thumbnails::queue_length() {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void Thumbnails::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Tested before the queue is looked at, so jobs still waiting at shutdown are dropped.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the same lock as the pop, so wait_idle() cannot see an empty queue and no
      // busy worker while a job is in hand.
      ++busy_;
    }
    render(job);
    {
      std::lock_guard lock(mutex_);
      pending_.erase(job_name(job.key, job.rev));
      --busy_;
    }
    idle_.notify_all();
  }
}

void Thumbnails::render(const Job& job) {
  const std::string what = describe(job.key) + " rev " + std::to_string(job.rev);
  // Drawn by whoever claims it first, in this store or another on the same database.
  bool claimed = false;
  // Losing the claim is normal and stays silent; only a storage error is logged.
  if (const std::string error = pictures_->claim_picture(job.key, job.rev, timing_.lease.count(), claimed);
      !error.empty() || !claimed) {
    if (!error.empty()) log_line("vexo-store: thumbnail of " + what + " not drawn: " + error);
    return;
  }
  std::string text, error;
  bool final = false;
  const StorePayloadText kind = store_payload_text(job.payload, text, kMaxRenderText);
  RunResult run;
  if (kind == StorePayloadText::not_base64 || kind == StorePayloadText::not_inflated) {
    error = "not level text";
    final = true;  // it never will be
  } else {
    RunJob draw;
    // The level area alone: none of the play room's countdown, title, buttons or pointer.
    draw.args = {"level", "play", "level.txt", "--picture", "--frames", std::to_string(kFrames),
                 "--screenshot", "picture.png"};
    draw.inputs = {{"level.txt", std::move(text)}};
    draw.outputs = {"picture.png"};
    run = runner_->run(draw);
    if (!run.ok()) error = "the renderer " + run.reason;
    else if (!is_png(run.files["picture.png"])) error = "the renderer wrote no PNG";
  }
  // Recognised by the word in the runner's reason, so that wording matters here. No failure is
  // recorded, which keeps a shutdown from using up the one retry.
  if (run.outcome == RunResult::Outcome::not_run && !final && run.reason.find("stopping") != std::string::npos)
    return;  // the store stops: the claim runs out, and a store draws it later
  if (error.empty()) {
    error = pictures_->keep_picture(job.key, job.rev, run.files["picture.png"]);
    // No failure is recorded for a finished drawing that could not be stored; the claim is left to
    // lapse, after which the revision can be claimed again if claims remain.
    if (!error.empty()) log_line("vexo-store: thumbnail of " + what + " not kept: " + error);
    return;
  }
  // Once more later, unless it cannot come out otherwise or this was the second time.
  if (const std::string e = pictures_->fail_picture(job.key, job.rev, error, timing_.retry.count(), final);
      !e.empty())
    log_line("vexo-store: thumbnail of " + what + ": " + e);
  Picture after;
  // Read back because the row's counts decide whether a retry follows: a first failure on the
  // fourth claim gets none. If this read fails, the log line promises no retry.
  pictures_->picture(job.key, job.rev, after);
  const bool again = after.tried_again_later;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timing_.retry).count();
  log_line("vexo-store: thumbnail of " + what + " failed: " + error + "; showing the placeholder" +
           (again ? ", trying once more in " + std::to_string(seconds) + " s" : ""));
}

void drop_picture_files(const std::string& dir) {
  std::error_code ec;
  if (dir.empty()) return;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    // NAME-rREV.png and .failed, NAME 20 hex digits.
    const std::size_t r = name.find("-r");
    // Together the tests demand exactly 20 lowercase hex digits before "-r":
    // 0123456789abcdef0123-r7.png goes on to the suffix check, while a name with one digit more or
    // a capital among them is left alone.
    if (r != 20 || name.find_first_not_of("0123456789abcdef") != 20) continue;
    if (name.ends_with(".png") || name.ends_with(".failed") || name.find(".png.tmp-") != std::string::npos)
      fs::remove(e.path(), ec);
  }
}

void Thumbnails::log_line(const std::string& line) {
  if (!log_) return;
  const std::string whole = line + "\n";  // one write, not interleaved with request lines
  std::fwrite(whole.data(), 1, whole.size(), log_);
  std::fflush(log_);
}

}  // namespace vexo::store
