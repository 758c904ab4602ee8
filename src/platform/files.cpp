/*
 * Reads and writes whole files through POSIX calls and gets paths from a dialog program run as a
 * child process. Both dialogs build an argument list and share run_dialog, which returns the path
 * printed on the child's standard output. Writes go to a temporary file that is renamed over the
 * target once its content is synced, so the steps in write_file depend on their order. The
 * scripted variant gives the same kinds of results from a queue and a map, without touching the
 * disk or starting a process.
 */
#include "platform/files.hpp"

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

#include "platform/log.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

// Handed to posix_spawnp so that the dialog inherits the environment, including the display
// settings it needs to open a window.
extern char** environ;

namespace vexo {

namespace {

// A dialog prints one path; anything longer than this is not an answer.
constexpr std::size_t kMaxDialogOutput = 64 * 1024;

// "Name|*.a;*.b|Other|*.c" -> zenity's "--file-filter=Name | *.a *.b", one per pair.
std::vector<std::string> zenity_filters(std::string_view filter) {
  std::vector<std::string> parts;
  while (true) {
    const auto bar = filter.find('|');
    parts.emplace_back(filter.substr(0, bar));
    if (bar == std::string_view::npos) break;
    filter.remove_prefix(bar + 1);
  }
  std::vector<std::string> args;
  // A trailing name without patterns is dropped. An empty filter splits into one empty part and so
  // gives no arguments.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns = parts[i + 1];
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    args.push_back("--file-filter=" + parts[i] + " | " + patterns);
  }
  return args;
}

// write may accept only part of the text, so the loop goes on with the rest. Empty text succeeds
// at once, which lets an empty file be saved.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads to end of file, at most `cap` bytes; false on an error or when there is more.
bool read_all(int fd, std::string& out, std::size_t cap) {
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // The subtraction cannot wrap as long as `out` starts within `cap`, because a chunk that would
    // pass the cap is refused before it is appended. Exactly `cap` bytes still succeed.
    if (static_cast<std::size_t>(n) > cap - out.size()) return false;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder or prefixed to a new name.
std::string parent_dir(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new file beside `path` for writing; -1 when that is not possible.
int create_temp_beside(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = parent_dir(path) + "/.vexo-save-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_string(counter++);
    // O_EXCL makes open fail on a name already taken, so no existing file is overwritten. The
    // process id separates running programs and the counter separates calls within one; only a
    // name clash is retried, while other errors go back with errno set for the caller's message.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Follows symbolic links from `path` to the file they end at, which need not exist yet; false
// (errno ELOOP) for a loop or a chain too long.
bool resolve_links(const std::string& path, std::string& out) {
  out = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A path that cannot be examined also ends the walk as a success: it may simply not exist yet,
    // and other errors show up when the caller uses it.
    if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // The extra byte tells a target that fits exactly from one that was cut off. Some file systems
    // report size 0 for a link, hence the 255.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(out.c_str(), target.data(), target.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= target.size()) continue;  // grew meanwhile: read again
    target.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "/a/link" pointing to "b/f" becomes
    // "/a/b/f".
    out = !target.empty() && target[0] == '/' ? target : parent_dir(out) + "/" + target;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

std::optional<std::string> DesktopFiles::open_dialog(std::string_view filter) {
  std::vector<std::string> args{"--file-selection"};
  for (auto& f : zenity_filters(filter)) args.push_back(std::move(f));
  return run_dialog(std::move(args));
}

std::optional<std::string> DesktopFiles::save_dialog(std::string_view filter, std::string_view default_name) {
  std::vector<std::string> args{"--file-selection", "--save", "--confirm-overwrite"};
  if (!default_name.empty()) args.push_back("--filename=" + std::string(default_name));
  for (auto& f : zenity_filters(filter)) args.push_back(std::move(f));
  return run_dialog(std::move(args));
}

// Gives nullopt for both a cancel and a failure; only a failure sets dialog_problem_, which is
// cleared first so that an earlier dialog's message does not linger.
std::optional<std::string> DesktopFiles::run_dialog(std::vector<std::string> args) {
  dialog_problem_.clear();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(dialog_program_.c_str()));
  // argv points into the strings of `args`, so `args` must not change until the child is started.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  // Close-on-exec keeps the pipe's original descriptors out of the child. The copy made as its
  // standard output does not carry the flag and stays open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    dialog_problem_ = "the file dialog could not be opened";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {  // e.g. the program is not installed
    ::close(pipe_fds[0]);
    if (log_) log_->line("no file dialog: cannot start " + dialog_program_);
    dialog_problem_ = "no file dialog available: install " + dialog_program_;
    return std::nullopt;
  }
  std::string output;
  // Reading ends when the last write end closes. The parent's own copy is closed above for that
  // reason; left open, it would make this wait forever.
  bool complete = read_all(pipe_fds[0], output, kMaxDialogOutput);
  if (!complete) {  // keep draining so the child never blocks on a full pipe
    char sink[4096];
    for (ssize_t n = 1; n != 0;) {
      n = ::read(pipe_fds[0], sink, sizeof sink);
      if (n < 0 && errno != EINTR) break;
    }
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // A wait cut short by a signal is repeated; otherwise status would still be 0, which reads as a
  // successful exit, and the child would be left unreaped.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit status 1 is a cancel; anything else but 0 (no display, an error) fails as a cancel does,
  // but says so.
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // Output that was too long or unreadable is a failure even if the child exited with 1.
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 1)
      dialog_problem_ = "the file dialog (" + dialog_program_ + ") failed";
    return std::nullopt;
  }
  // Only the one newline that ends the printed line is removed, so other whitespace in the name
  // survives.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  if (output.empty()) return std::nullopt;
  return output;
}

bool DesktopFiles::read_text(const std::string& path, std::string& out) { return read_file(path, out, max_read_); }

bool read_file(const std::string& path, std::string& out, std::size_t max_read) {
  out.clear();
  // Non-blocking open so that a FIFO cannot stall the game; it is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the very file that is read. The size
  // test refuses a large file early, and read_all applies the cap again in case the file grows
  // meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= max_read;
  if (ok) {
    out.reserve(static_cast<std::size_t>(st.st_size));
    ok = read_all(fd, out, max_read);
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool DesktopFiles::write_text(const std::string& path, std::string_view text) {
  std::string error;
  return write_file(path, text, error);
}

bool write_file(const std::string& given, std::string_view bytes, std::string& error) {
  // Messages name the path the caller gave, not the link target or the temporary file.
  auto fail = [&](const std::string& what) {
    error = "cannot write " + given + ": " + what;
    return false;
  };
  std::string path;
  // rename would replace a symbolic link itself, so the link is followed first and its target is
  // what gets replaced.
  if (!resolve_links(given, path)) return fail(std::strerror(errno));
  struct stat st {};
  const bool replacing = ::stat(path.c_str(), &st) == 0;
  if (replacing && !S_ISREG(st.st_mode)) return fail("not a regular file");
  std::string temp;
  // The temporary file shares the target's folder because rename cannot cross file systems.
  const int fd = create_temp_beside(path, temp);
  if (fd < 0) return fail(std::strerror(errno));
  std::string problem;
  if (replacing && ::fchmod(fd, st.st_mode & 07777) != 0) problem = std::strerror(errno);  // keep the old permissions
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content. Each step runs only if `problem` is still empty, so the first error is the
  // one reported.
  if (problem.empty() && (!write_all(fd, bytes) || ::fsync(fd) != 0)) problem = std::strerror(errno);
  if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
  if (problem.empty() && ::rename(temp.c_str(), path.c_str()) != 0) problem = std::strerror(errno);
  if (!problem.empty()) {
    ::unlink(temp.c_str());
    return fail(problem);
  }
  // The rename is durable only once the folder's entry is on disk too; some file systems cannot
  // sync a folder (EINVAL), and there the rename is all there is.
  const int dir = ::open(parent_dir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(std::string("folder not synced: ") + std::strerror(errno));
  const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
  // The reason is copied before close, which may change errno.
  if (!synced) problem = std::strerror(errno);
  ::close(dir);
  return synced || fail("folder not synced: " + problem);
}

std::int64_t regular_file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
}

// stat follows links, so a link to a missing file counts as absent.
bool DesktopFiles::exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DesktopFiles::write_problem(const std::string& given) {
  std::string path;
  if (!resolve_links(given, path)) return std::strerror(errno);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
  const std::string dir = parent_dir(path);
  // The folder's permissions matter rather than the file's own, because write_file creates a new
  // file there and renames it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string("its folder cannot be written (") + std::strerror(errno) + ")";
  return "";
}

bool keep_damaged_copy(Files& files, const std::string& path, std::string_view text) {
  const std::string copy = path + ".bad";
  // The order matters: an existing copy is left alone, and a folder or other non-regular file
  // under that name, which exists does not report, is caught by write_problem before writing.
  return !files.exists(copy) && files.write_problem(copy).empty() && files.write_text(copy, text);
}

std::optional<std::string> ScriptedFiles::answer(DialogCall call) {
  // The call is recorded even when it fails. With dialogs_unavailable set, the queued answers stay
  // for later calls.
  calls_.push_back(std::move(call));
  if (!dialogs_unavailable.empty()) return std::nullopt;
  if (answers_.empty()) return std::nullopt;
  std::optional<std::string> a = std::move(answers_.front());
  answers_.pop_front();
  if (a && a->empty()) return std::nullopt;
  return a;
}

std::optional<std::string> ScriptedFiles::open_dialog(std::string_view filter) {
  return answer({false, std::string(filter), {}});
}

std::optional<std::string> ScriptedFiles::save_dialog(std::string_view filter, std::string_view default_name) {
  return answer({true, std::string(filter), std::string(default_name)});
}

bool ScriptedFiles::read_text(const std::string& path, std::string& out) {
  out.clear();
  const auto it = files.find(path);
  if (it == files.end() || it->second.size() > max_read) return false;
  out = it->second;
  return true;
}

bool ScriptedFiles::write_text(const std::string& path, std::string_view text) {
  if (fail_writes) return false;
  files[path] = text;
  return true;
}

std::string DesktopFiles::file_area() const {
  // SDL's per-user preference folder, created on first use; the working folder if it fails.
  char* p = SDL_GetPrefPath("vexo", "vexo");
  if (!p) return "./";
  std::string out = p;
  // SDL allocated the string, so it is copied and then released with SDL's own function.
  SDL_free(p);
  return out;
}

}  // namespace vexo
