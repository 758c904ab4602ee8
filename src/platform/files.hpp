#pragma once
// Local level files: native open and save dialogs, whole-file reads and writes, an existence
// test, and whether this is a desktop build (mouse, keyboard and file dialogs).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo {

class Log;

class Files {
 public:
  static constexpr std::size_t kDefaultMaxRead = 64u << 20;

  virtual ~Files() = default;

  // `filter` is "Name|pattern;pattern|Name|pattern...", e.g. "Vexo Level|*.txt". The dialogs are
  // modal and give the chosen path, or nullopt when cancelled or unavailable; never an empty one.
  virtual std::optional<std::string> open_dialog(std::string_view filter) = 0;
  virtual std::optional<std::string> save_dialog(std::string_view filter, std::string_view default_name) = 0;
  // Why the last dialog gave no path when the user did not cancel it (no dialog program, or it
  // failed), said for the user; empty after a choice or a cancel.
  virtual std::string dialog_problem() const { return {}; }

  // The whole file, byte for byte. False (and `out` empty) when it is missing, not a regular
  // file, unreadable or larger than the read cap.
  virtual bool read_text(const std::string& path, std::string& out) = 0;
  // Replaces the file's content with `text`. The old content survives a failed write.
  virtual bool write_text(const std::string& path, std::string_view text) = 0;
  // True for an existing regular file.
  virtual bool exists(const std::string& path) = 0;
  // Why a write to `path` would fail ("" when nothing stands in its way): the path is a folder or
  // another non-regular file, or its folder cannot be written. Asked before a write is needed, so
  // that the player hears of it in time.
  virtual std::string write_problem(const std::string& path) = 0;
  virtual bool is_desktop_build() const = 0;
  // The program's own folder for its files, ending in '/'.
  virtual std::string file_area() const = 0;
};

// Reads a regular file whole, up to `max_read` bytes; false (and `out` empty) otherwise.
bool read_file(const std::string& path, std::string& out, std::size_t max_read = Files::kDefaultMaxRead);

// The size of a regular file; -1 when there is none at the path.
std::int64_t regular_file_size(const std::string& path);

// Replaces a regular file's content whole: written to a new file beside it, synced, renamed over
// it and the folder synced, so that a failure or a crash at any point leaves the old content.
// A symbolic link is written through to its target; the file keeps its permissions. False with
// the reason in `error`; no temporary file is left behind.
bool write_file(const std::string& path, std::string_view bytes, std::string& error);

// Keeps a damaged record's text beside it as `path` + ".bad", unless such a copy is there already
// (the first damaged version is the one worth keeping: later ones were rewritten from it). True
// when the copy was made now.
bool keep_damaged_copy(Files& files, const std::string& path, std::string_view text);

// The real file system, with dialogs from zenity (or another program taking zenity's
// arguments), started directly with an argument vector and read from its standard output.
class DesktopFiles final : public Files {
 public:
  explicit DesktopFiles(std::string dialog_program = "zenity", std::size_t max_read = kDefaultMaxRead)
      : dialog_program_(std::move(dialog_program)), max_read_(max_read) {}

  std::optional<std::string> open_dialog(std::string_view filter) override;
  std::optional<std::string> save_dialog(std::string_view filter, std::string_view default_name) override;
  std::string dialog_problem() const override { return dialog_problem_; }
  bool read_text(const std::string& path, std::string& out) override;
  bool write_text(const std::string& path, std::string_view text) override;
  bool exists(const std::string& path) override;
  std::string write_problem(const std::string& path) override;
  bool is_desktop_build() const override { return true; }
  std::string file_area() const override;
  // Where to report a missing dialog program.
  void set_log(Log* log) { log_ = log; }

 private:
  std::optional<std::string> run_dialog(std::vector<std::string> args);

  std::string dialog_program_;
  std::string dialog_problem_;
  std::size_t max_read_;
  Log* log_ = nullptr;
};

struct DialogCall {
  bool save = false;
  std::string filter;
  std::string default_name;  // empty for open dialogs
};

// Test double: dialogs answer from a queue and are recorded; files live in a map.
class ScriptedFiles final : public Files {
 public:
  explicit ScriptedFiles(bool desktop = true) : desktop_(desktop) {}

  // The answer of the next dialog; nullopt (or an empty name) is a cancel. Dialogs without a
  // queued answer are cancelled.
  void queue_answer(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  const std::vector<DialogCall>& dialog_calls() const { return calls_; }

  std::optional<std::string> open_dialog(std::string_view filter) override;
  std::optional<std::string> save_dialog(std::string_view filter, std::string_view default_name) override;
  std::string dialog_problem() const override { return dialogs_unavailable; }
  bool read_text(const std::string& path, std::string& out) override;
  bool write_text(const std::string& path, std::string_view text) override;
  bool exists(const std::string& path) override { return files.count(path) > 0; }
  std::string write_problem(const std::string&) override { return fail_writes ? "writes fail" : ""; }
  bool is_desktop_build() const override { return desktop_; }
  std::string file_area() const override { return "files/"; }

  std::map<std::string, std::string> files;  // path -> content
  bool fail_writes = false;                  // every write fails, leaving the map unchanged
  std::string dialogs_unavailable;           // when set, every dialog fails with this problem
  std::size_t max_read = kDefaultMaxRead;

 private:
  std::optional<std::string> answer(DialogCall call);

  bool desktop_;
  std::deque<std::optional<std::string>> answers_;
  std::vector<DialogCall> calls_;
};

}  // namespace vexo
