/*
 * Looks for the session's sockets, starts programs through one shared spawn helper, and shows a
 * notification by running a GLib main loop until something ends it. Waiting and non-waiting starts
 * differ only in what they do with the child's id. The notification callbacks share one struct on
 * the waiting function's stack, so they may run only while that function is still in its loop.
 */
#include "eng/desktop_session.h"

#include <libnotify/notify.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace eng {

namespace {

// The error_code overload keeps this from throwing: a path that cannot be examined, such as one in
// a folder without access, counts as absent.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

// Spawns `argv`; the child's id, or -1.
pid_t Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings of `argv`, which outlive the spawn call; the cast only
  // satisfies its signature, as the arguments are not modified.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = argv[0].find('/') == std::string::npos
                     ? posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                     : posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  return rc == 0 ? pid : -1;
}

}  // namespace

DesktopSession DesktopSession::Probe() {
  DesktopSession s;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A variable that is set but empty counts as unset. With no bus address and a runtime folder of
  // /run/user/1000, the answer depends on /run/user/1000/bus existing.
  s.sessionBus = (bus && *bus) || (runtime && *runtime && Exists(std::filesystem::path(runtime) / "bus"));
  s.userServices = runtime && *runtime && Exists(std::filesystem::path(runtime) / "systemd" / "private");
  return s;
}

int RunProgram(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again; any other
  // error gives up.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child that exits with 3 gives 3; one killed by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StartProgram(const std::vector<std::string>& argv) { return Spawn(argv) >= 0; }

std::string RunningProgramPath() {
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

namespace {

struct Waiting {
  GMainLoop* loop;
  const std::function<void()>* onOpen;
  bool waitedEnough = false;
};

void OnAction(NotifyNotification*, char*, gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  if (*w->onOpen) (*w->onOpen)();
  g_main_loop_quit(w->loop);
}

void OnClosed(NotifyNotification*, gpointer data) { g_main_loop_quit(static_cast<Waiting*>(data)->loop); }

gboolean OnWaitedEnough(gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  // Tells the waiting function that this source is already gone, since returning G_SOURCE_REMOVE
  // destroys it and its id must not be removed again.
  w->waitedEnough = true;
  g_main_loop_quit(w->loop);
  return G_SOURCE_REMOVE;
}

// A notification service that never says the notification closed must not
// keep the process waiting for ever.
constexpr guint kMaxWaitSeconds = 30 * 60;

}  // namespace

bool ShowNotificationAndWait(const std::string& appName, const std::string& title, const std::string& body,
                             const std::string& icon, const std::function<void()>& onOpen, std::string& error) {
  if (!notify_init(appName.c_str())) {
    error = "no desktop notification service";
    return false;
  }
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), icon.empty() ? nullptr : icon.c_str());
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  Waiting waiting{loop, &onOpen, false};
  notify_notification_add_action(n, "default", "Open", NOTIFY_ACTION_CALLBACK(OnAction), &waiting, nullptr);
  g_signal_connect(n, "closed", G_CALLBACK(OnClosed), &waiting);
  GError* shown = nullptr;
  const bool ok = notify_notification_show(n, &shown);
  if (ok) {
    const guint timer = g_timeout_add_seconds(kMaxWaitSeconds, OnWaitedEnough, &waiting);
    // Blocks here until the action, the closing or the 1800-second timer quits the loop; all three
    // count as shown, so the result stays true.
    g_main_loop_run(loop);
    if (!waiting.waitedEnough) g_source_remove(timer);
  } else {
    error = shown && shown->message ? shown->message : "the notification could not be shown";
  }
  if (shown) g_error_free(shown);
  g_main_loop_unref(loop);
  g_object_unref(G_OBJECT(n));
  notify_uninit();
  return ok;
}

}  // namespace eng
