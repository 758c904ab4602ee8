/*
 * Reads the player's volume, mute, fullscreen and idle-rest choices from key=value text, holds
 * them, and writes them back as the same kind of text. use_file replaces the held values with
 * defaults overlaid by what the file gives, then pushes them to the audio service and the
 * fullscreen hook. Either of those may be attached before or after the file is loaded, since
 * attaching one applies the current values to it. The setters all end in changed(), which applies
 * the new value first and then rewrites the whole file.
 */
#include "platform/settings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"

namespace vexo {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Succeeds only when the number uses up the whole text, so "50%" and an empty value fail, as does
// a number too big for int. On failure `out` keeps its old value.
bool whole(std::string_view v, int lo, int hi, int& out) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return false;
  out = n;
  return true;
}

}  // namespace

bool parse_settings(std::string_view text, SettingsValues& out, std::string& error) {
  error.clear();
  const auto skip = [&](const std::string& what) { error += (error.empty() ? "" : ", ") + what; };
  if (text.size() > Settings::kMaxFileBytes) {
    skip("everything after the first " + std::to_string(Settings::kMaxFileBytes) + " bytes");
    text = text.substr(0, Settings::kMaxFileBytes);
  }
  SettingsValues v;
  int line_no = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, nl));
    // Without a newline the line above took all that was left, so emptying the text ends the loop.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    // A bad line is skipped alone: the lines around it still count.
    const auto bad = [&](const char* what) { skip("line " + std::to_string(line_no) + " (" + what + ")"); };
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      bad("not key=value");
      continue;
    }
    const std::string_view key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
    int n = 0;
    // An unknown key matches neither branch and is passed over without a report. When a key is
    // repeated, the last valid value stands.
    if (key == "volume") {
      if (whole(value, 0, SettingsValues::kMaxVolume, n))
        v.volume = n;
      else
        bad("volume is not a whole number from 0 to 100");
    } else if (key == "muted" || key == "fullscreen" || key == "rest_when_idle") {
      if (whole(value, 0, 1, n))
        (key == "muted" ? v.muted : key == "fullscreen" ? v.fullscreen : v.rest_when_idle) = n == 1;
      else
        bad("a flag is 0 or 1");
    }
  }
  // Handed over even when lines were skipped: the caller gets every good value, with defaults for
  // the rest, along with the false result.
  out = v;
  return error.empty();
}

std::string settings_text(const SettingsValues& v) {
  return "# Vexo settings, written by the game\nvolume=" + std::to_string(v.volume) + "\nmuted=" + (v.muted ? "1" : "0") +
         "\nfullscreen=" + (v.fullscreen ? "1" : "0") + "\nrest_when_idle=" + (v.rest_when_idle ? "1" : "0") + "\n";
}

// A variable that is unset, empty or relative is passed over. An empty result, given to use_file,
// means nothing is read or saved.
std::string user_settings_path() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    return "";
  }
  return base + "/vexo/settings.txt";
}

double Settings::effective_volume() const {
  // The cast comes before the division: 50 of 100 gives 0.5, where whole numbers would give 0.
  return values_.muted ? 0.0 : static_cast<double>(values_.volume) / SettingsValues::kMaxVolume;
}

// Keeps a pointer to the log for later save failures, so the log must outlive any further changes
// made here.
void Settings::use_file(const std::string& path, Log& log) {
  path_ = path;
  log_ = &log;
  write_failed_ = false;
  values_ = {};
  if (!path.empty() && regular_file_size(path) >= 0) {
    std::string text, error;
    if (!read_file(path, text)) {
      log.problem("settings file " + path + " cannot be read; using the defaults");
    } else if (!parse_settings(text, values_, error)) {
      // Damaged lines are skipped alone; the first damaged version is kept for the player.
      DesktopFiles files;
      const bool copied = keep_damaged_copy(files, path, text);
      log.problem("settings file " + path + " is damaged: skipped " + error +
                  (copied ? "; the damaged file is kept as " + path + ".bad" : ""));
    }
  }
  // Only a change is written: a file that was read stays as the player left it.
  apply_sound();
  if (fullscreen_hook_) fullscreen_hook_(values_.fullscreen);
}

void Settings::set_audio(Audio* audio) {
  audio_ = audio;
  apply_sound();
}

void Settings::set_fullscreen_hook(std::function<void(bool)> hook) {
  fullscreen_hook_ = std::move(hook);
  if (fullscreen_hook_) fullscreen_hook_(values_.fullscreen);
}

void Settings::set_volume(int percent) {
  values_.volume = std::clamp(percent, 0, SettingsValues::kMaxVolume);
  // Raising the volume unmutes, but setting it to 0 leaves the mute flag as it was.
  if (values_.volume > 0) values_.muted = false;
  changed(true, false);
}

void Settings::step_volume(int steps) {
  // From a muted start the first step counts from silence.
  const int from = values_.muted ? 0 : values_.volume;
  // Muted at 80, one step up gives kVolumeStep, not 80 plus a step, and set_volume then lifts the
  // mute.
  set_volume(from + steps * kVolumeStep);
}

void Settings::set_muted(bool muted) {
  // The volume number is left alone, so unmuting brings back the old level.
  values_.muted = muted;
  changed(true, false);
}

void Settings::set_fullscreen(bool on) {
  values_.fullscreen = on;
  changed(false, true);
}

void Settings::apply_sound() {
  if (audio_) audio_->set_volume(effective_volume());
}

void Settings::changed(bool sound, bool window) {
  if (sound) apply_sound();
  if (window && fullscreen_hook_) fullscreen_hook_(values_.fullscreen);
  if (path_.empty()) return;
  std::string error;
  std::error_code ec;
  // The error code is not looked at: if the folder can't be made, the write below fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  if (write_file(path_, settings_text(values_), error)) {
    write_failed_ = false;
  } else if (!write_failed_) {
    // Logs only the first failure in a row; a save that works arms the message again.
    write_failed_ = true;
    if (log_) log_->problem("settings not saved: " + error);
  }
}

}  // namespace vexo
