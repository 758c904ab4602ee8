#pragma once
// The gallery's pictures of levels, drawn by the game itself (`vexo level play FILE --frames N
// --screenshot PNG` on SDL's off-screen driver) in worker threads, so that a save never waits
// for a drawing. The queue is bounded: what does not fit is dropped with a log line and asked
// for again when the gallery shows the level.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "storage.hpp"

namespace vexo::store {

class Thumbnails {
 public:
  static constexpr std::size_t kQueueCapacity = 32;
  static constexpr int kWorkers = 2;
  static constexpr int kRenderTimeoutMs = 30000;
  // The picture is the level's frame 40: on frame 1 its placeholders are not yet drawn, on the
  // next frames they turn into bodies with a burst of sparks; physics starts only at frame 60.
  static constexpr int kFrames = 40;

  // Pictures are kept in `dir` (made when missing). `renderer` is the vexo program; empty for
  // none, when every level gets the placeholder. `log` gets a line per failure; may be nullptr.
  Thumbnails(std::string dir, std::string renderer, std::FILE* log);
  ~Thumbnails();  // waits for the drawings under way; queued ones are dropped
  Thumbnails(const Thumbnails&) = delete;
  Thumbnails& operator=(const Thumbnails&) = delete;

  // "" when the folder is usable, otherwise why not (the gallery then shows placeholders).
  const std::string& problem() const { return problem_; }

  enum class State { ready, failed, pending, missing };
  // The picture of the revision: its PNG file in `png` when ready.
  State state(const LevelKey& key, std::int64_t rev, std::string& png);
  // Asks for the picture of a revision with its stored payload; returns at once.
  void request(const LevelKey& key, std::int64_t rev, std::string payload);
  // Blocks until the queue is empty and no drawing is under way (for tests and shutdown).
  void wait_idle();

 private:
  struct Job {
    LevelKey key;
    std::int64_t rev = 0;
    std::string payload;
  };

  std::string base_name(const LevelKey& key, std::int64_t rev) const;
  void work();
  void render(const Job& job);
  // Runs the renderer; "" on success, otherwise what went wrong.
  std::string run_renderer(const std::string& level_file, const std::string& png);
  void log_line(const std::string& line);

  std::string dir_;
  std::string renderer_;
  std::FILE* log_;
  std::string problem_;

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  std::set<std::string> pending_;  // base names queued or under way
  int busy_ = 0;
  bool stopping_ = false;
  std::uint64_t counter_ = 0;  // names the work files
  std::vector<std::thread> workers_;
};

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
