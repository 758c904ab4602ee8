#pragma once
// The gallery's pictures of levels, drawn by the game itself (`vexo level play FILE --picture
// --frames N --screenshot PNG` off-screen, in the runner's sandbox) in worker threads, so that a
// save never waits for a drawing, and kept in the database beside the revision, drawn once for
// every store on it. The queue is bounded: what does not fit is dropped with a log line and
// asked for again when the gallery shows the level.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runner.hpp"
#include "storage.hpp"

namespace vexo::store {

class Thumbnails {
 public:
  static constexpr std::size_t kQueueCapacity = 32;
  static constexpr int kWorkers = 2;
  // The picture is the level's frame 40: on frame 1 its placeholders are not yet drawn, on the
  // next frames they turn into bodies with a burst of sparks; physics starts only at frame 60.
  static constexpr int kFrames = 40;

  struct Timing {
    // A drawing's claim; 0 for 10 s longer than the runner lets a drawing last.
    std::chrono::milliseconds lease{0};
    // A failed drawing is tried once more, this long after (a level that only timed out on a
    // busy machine then gets its picture).
    std::chrono::milliseconds retry{std::chrono::minutes(10)};
  };

  // Pictures are kept in `pictures` (nullptr: none, every level gets the placeholder), drawn
  // by `runner` (nullptr: none are drawn, those kept already are shown). `log` gets a line per
  // failure; may be nullptr.
  Thumbnails(PictureStorage* pictures, Runner* runner, std::FILE* log, Timing timing);
  Thumbnails(PictureStorage* pictures, Runner* runner, std::FILE* log);
  ~Thumbnails();  // waits for the drawings under way; queued ones are dropped
  Thumbnails(const Thumbnails&) = delete;
  Thumbnails& operator=(const Thumbnails&) = delete;

  // "" when pictures are drawn, otherwise why not (the gallery then shows placeholders for
  // the pictures not drawn before).
  const std::string& problem() const { return problem_; }

  enum class State { ready, failed, pending, missing };
  // The picture of the revision: its PNG in `png` when ready.
  State state(const LevelKey& key, std::int64_t rev, std::string& png);
  // Asks for the picture of a revision with its stored payload; returns at once.
  void request(const LevelKey& key, std::int64_t rev, std::string payload);
  // Blocks until the queue is empty and no drawing is under way (for tests and shutdown).
  void wait_idle();
  // Pictures asked for and not yet drawn by this process: queued and under way.
  std::size_t queue_length();

 private:
  struct Job {
    LevelKey key;
    std::int64_t rev = 0;
    std::string payload;
  };

  void work();
  void render(const Job& job);
  void log_line(const std::string& line);

  PictureStorage* pictures_;
  Runner* runner_;
  std::FILE* log_;
  Timing timing_;
  std::string problem_;

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  std::set<std::pair<std::string, std::int64_t>> pending_;  // queued or under way, by shelf:id and rev
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Pictures were files in the thumbnails folder before the database kept them: they are not
// read any more, and go at start.
void drop_picture_files(const std::string& dir);

// Hands every save to the thumbnails, otherwise passes calls through.
class ThumbnailingStorage final : public LevelStorage {
 public:
  ThumbnailingStorage(LevelStorage& inner, Thumbnails& thumbnails) : inner_(inner), thumbnails_(thumbnails) {}

  std::string latest(const LevelKey& key, std::optional<std::string>& payload) override {
    return inner_.latest(key, payload);
  }
  std::string append(const LevelKey& key, std::string_view payload, std::int64_t& rev) override {
    std::string e = inner_.append(key, payload, rev);
    if (e.empty()) thumbnails_.request(key, rev, std::string(payload));
    return e;
  }
  std::string history(const LevelKey& key, std::vector<Revision>& revisions) override {
    return inner_.history(key, revisions);
  }
  std::string restore(const LevelKey& key, std::int64_t rev, std::int64_t& new_rev) override {
    return inner_.restore(key, rev, new_rev);
  }
  std::string for_each_latest(
      const std::function<bool(const LevelKey& key, std::int64_t rev, std::string_view payload)>& visit) override {
    return inner_.for_each_latest(visit);
  }
  std::string summaries(std::vector<LevelSummary>& levels) override { return inner_.summaries(levels); }
  std::string revision(const LevelKey& key, std::int64_t rev, std::optional<std::string>& payload) override {
    return inner_.revision(key, rev, payload);
  }
  std::string find_levels(const LevelQuery& query, std::vector<LevelSummary>& levels, LevelCounts& counts) override {
    return inner_.find_levels(query, levels, counts);
  }
  std::string for_each_revision(
      const std::function<bool(const LevelKey& key, const Revision& r, std::string_view payload)>& visit) override {
    return inner_.for_each_revision(visit);
  }
  std::string check() override { return inner_.check(); }
  PictureStorage* pictures() override { return inner_.pictures(); }
  SolutionStorage* solutions() override { return inner_.solutions(); }
  std::string read_only() override { return inner_.read_only(); }
  std::string all_revisions(const LevelKey& key, std::vector<Revision>& revisions, bool& hidden) override {
    return inner_.all_revisions(key, revisions, hidden);
  }
  std::string set_hidden(const LevelKey& key, bool hidden, bool& found) override {
    return inner_.set_hidden(key, hidden, found);
  }
  std::string delete_revision(const LevelKey& key, std::int64_t rev, bool& found) override {
    return inner_.delete_revision(key, rev, found);
  }
  void set_retention(const Retention& retention) override { inner_.set_retention(retention); }

 private:
  LevelStorage& inner_;
  Thumbnails& thumbnails_;
};

}  // namespace vexo::store
