#pragma once
// The player's choices that outlive a run: sound volume, mute and fullscreen. A window run reads
// them from the user's settings file and writes them back whenever one changes; headless runs
// and tests keep them in memory only, so nothing there depends on the user's file.
//
// The file is plain text, one "key=value" line each ("volume=80", "muted=0", "fullscreen=1"),
// '#' lines are comments. Unknown keys are skipped (a newer game may add some). A damaged line
// (not key=value, a value out of range, beyond the size cap) is skipped alone, so its setting
// keeps the default while every valid line still counts; the damaged file is kept beside it as
// settings.txt.bad and the skipped lines are logged.
#include <functional>
#include <string>
#include <string_view>

namespace vexo {

class Audio;
class Log;

struct SettingsValues {
  static constexpr int kMaxVolume = 100;
  int volume = 80;  // percent
  bool muted = false;
  bool fullscreen = false;
  // Animations rest in a window nobody has touched for a while where nothing moves (saves power;
  // off by default, since the title, the level select and the editor are meant to keep moving).
  bool rest_when_idle = false;
  bool operator==(const SettingsValues&) const = default;
};

// Every valid line into `out` (the rest at their defaults); false when a line was skipped, each
// skipped line named in `error`.
bool parse_settings(std::string_view text, SettingsValues& out, std::string& error);
std::string settings_text(const SettingsValues& values);

// $XDG_CONFIG_HOME/vexo/settings.txt, else $HOME/.config/vexo/settings.txt; empty when neither
// names an absolute folder.
std::string user_settings_path();

class Settings {
 public:
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  static constexpr int kVolumeStep = 10;

  const SettingsValues& values() const { return values_; }
  int volume() const { return values_.volume; }
  bool muted() const { return values_.muted; }
  bool fullscreen() const { return values_.fullscreen; }
  bool rest_when_idle() const { return values_.rest_when_idle; }
  // What the sound plays at, 0 to 1: nothing while muted.
  double effective_volume() const;

  // Reads the file and writes every later change to it. A missing file means defaults; an
  // unreadable one defaults and a log line; a damaged one its valid lines, a log line and a .bad
  // copy (the file is rewritten at the next change).
  void use_file(const std::string& path, Log& log);
  const std::string& path() const { return path_; }

  // Where the choices take effect: the sound at once, the window through the hook (none: no
  // window, the choice is only kept).
  void set_audio(Audio* audio);
  void set_fullscreen_hook(std::function<void(bool)> hook);

  void set_volume(int percent);  // clamped to 0..100; a volume above 0 also unmutes
  void step_volume(int steps);   // by kVolumeStep each
  void set_muted(bool muted);
  void toggle_muted() { set_muted(!values_.muted); }
  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!values_.fullscreen); }

 private:
  void changed(bool sound, bool window);
  void apply_sound();

  SettingsValues values_;
  std::string path_;
  Log* log_ = nullptr;
  bool write_failed_ = false;  // reported once, not at every change
  Audio* audio_ = nullptr;
  std::function<void(bool)> fullscreen_hook_;
};

}  // namespace vexo
