#pragma once
// What the desktop session offers a game that wants to reach its player when
// it is not running: the session bus (desktop notifications) and the user's
// own service manager (timers that outlive the game), and the two ways the
// game uses them: starting a program with an argument list, and showing a
// notification through libnotify.
//
// Guarantees:
// - a program is started with posix_spawn and the argument vector as given:
//   no shell ever reads the arguments, so no text in them is ever run;
// - nothing here throws; a program that cannot be started gives -1.
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct DesktopSession {
  bool sessionBus = false;   // $DBUS_SESSION_BUS_ADDRESS, or $XDG_RUNTIME_DIR/bus
  bool userServices = false;  // a systemd user instance: $XDG_RUNTIME_DIR/systemd/private

  // Reads the environment and the runtime folder now (no process is started).
  static DesktopSession Probe();
};

// Starts argv[0] (found on PATH when it has no "/") with `argv` and waits for
// it: its exit status, or -1 when it could not be started or did not exit
// normally. Its standard output and error go where the game's go.
int RunProgram(const std::vector<std::string>& argv);

// Starts argv[0] without waiting for it (it outlives the caller). False when
// it could not be started.
bool StartProgram(const std::vector<std::string>& argv);

// The path of the running program (/proc/self/exe), or "" when unknown.
std::string RunningProgramPath();

// Shows a notification through the desktop's notification service (libnotify)
// with an "Open" action, and waits until it is closed or acted on; `onOpen`
// runs when the player opens it. False (with `error`) when there is no
// notification service to show it.
bool ShowNotificationAndWait(const std::string& appName, const std::string& title, const std::string& body,
                             const std::string& icon, const std::function<void()>& onOpen, std::string& error);

}  // namespace eng
