#pragma once
// The reminders a player gets while the game is away: the daily reward, the
// Oracles card game, the full treasure chest and the end of the trainings.
// They are scheduled when the game goes to the background or quits and
// cancelled when it comes back, so they never reach someone who is playing.
//
// Guarantees:
// - at most one set is pending: each pause schedules a fresh set, each resume
//   cancels all, and a quit right after a pause does not schedule again;
// - with notificationsEnabled off, pausing schedules nothing and resuming
//   cancels nothing;
// - the texts are those of data/notification_texts.json in the language
//   detected at start; only the chest-full text follows capacity upgrades.
//
// The platform's local-notification operations stand behind LocalNotifications;
// on the desktop they are DesktopNotifications, a test puts a fake in `makePlatform`.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Domain/DateTime.h"

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // the platform's default importance
};

struct NotificationRecord {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  DateTime fireTime;                          // the device's local date and time
  std::optional<std::int64_t> repeatSeconds;  // repeats at this interval when set
};

// The local-notification operations the reminders use.
class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  // Cancels every scheduled and shown notification of the game.
  virtual void CancelAll() = 0;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Schedules `record` on the channel; the id it goes by.
  virtual int Schedule(const NotificationRecord& record, const std::string& channelId) = 0;
  // Whether the notification of `id` is still to come.
  virtual bool IsScheduled(int id) = 0;
  // Whether the game was opened from one of its notifications.
  virtual bool OpenedFromNotification() = 0;
};

class NotifcationsService : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<NotifcationsService>> notificationsService;
  // Makes the platform's operations when the service starts. Unset, the
  // reminders are logged and skipped (DesktopNotifications::Offline): only
  // the game program, playing in a window, wires the desktop's session, so no
  // test or headless run ever leaves a timer behind.
  static inline eng::PerRun<std::function<std::unique_ptr<LocalNotifications>()>> makePlatform;
  // The device's local clock ("now" of every fire time); tests fix it.
  static inline eng::PerRun<std::function<DateTime()>> localNow;

  static constexpr const char* kTitle = "Vellmora";
  static constexpr const char* kSmallIcon = "app_icon_small";
  static constexpr const char* kLargeIcon = "app_icon_large";
  static constexpr const char* kChannelId = "default_channel";
  static constexpr std::int64_t kRepeatSeconds = 48 * 3600;

  std::string EMOJI_VICTORY_HAND, EMOJI_WRAPPED_GIFT, EMOJI_SLOT_MACHINE, EMOJI_MONEY_MOUTH_FACE, EMOJI_MONEY_BAG,
      EMOJI_UP_ARROW, EMOJI_FLEXED_BICEPS;
  std::string NOTIF_DAILYREWARDS_TEXT_ES, NOTIF_DAILYREWARDS_TEXT_EN, NOTIF_ORACLES_TEXT_ES, NOTIF_ORACLES_TEXT_EN,
      NOTIF_BANK_TEXT_ES, NOTIF_BANK_TEXT_EN, NOTIF_TRAINING_TEXT_ES, NOTIF_TRAINING_TEXT_EN;
  NotificationChannel defaultNotificationChanel{kChannelId, "Default Channel", "For generic notifications", 3};
  NotificationRecord notificationDailyRewards, notificationOracles, notificationBank, notificationTraining;
  int idSendedNotificationDailyRewards = 0, idSendedNotificationOracles = 0, idSendedNotificationBank = 0,
      idSendedNotificationTraining = 0;

  NotifcationsService();

  // Makes the service on an object of its own, kept across scene loads.
  static NotifcationsService* Create();

  // Builds the texts, cancels what is pending, registers the channel, builds
  // the four records and logs "notification_open" when a reminder opened the game.
  void Awake() override;
  void OnDestroy() override;
  // Paused: schedules the set; resumed: cancels all (both only when enabled).
  void OnApplicationPause(bool paused) override;

  // Rebuilds both chest-full texts with the chest's capacity now.
  void UpdateBankText();
  // Schedules the set unless the daily reward is still pending (a pause came first).
  void SendNotificationsOnApplicationQuit();
  // Daily reward (+24 h), Oracles (+48 h), chest full, trainings done (when any).
  void SendNotifications();
  // 10,800 while the game clock is unset; else the ticks to fill the chest
  // times 5, at least 300.
  static int SecondsToFullBank();
  // 0 while the game clock is unset or no training has time left; else the
  // longest time left in whole seconds, at least 600.
  static int SecondsToFinishAllTrainings();
  void InitTexts();
  void CreateNotifications();

  LocalNotifications* platform() const { return platform_.get(); }

 private:
  // `text` with each {EMOJI_...} mark replaced by its emoji.
  std::string WithEmoji(std::string text) const;
  std::unique_ptr<LocalNotifications> platform_;
};

// The desktop's notifications: each reminder is a per-user timer of the
// session's service manager (systemd-run --user) that, when it fires, runs
// this program as `vellmora --show-reminder TITLE TEXT`, which shows it
// through libnotify; opening it starts `vellmora --from-notification`.
// Without a session bus or a user service manager, every schedule is logged
// and skipped.
class DesktopNotifications : public LocalNotifications {
 public:
  // Starts a program with an argument vector and waits: its exit status (eng::RunProgram).
  static inline eng::PerRun<std::function<int(const std::vector<std::string>&)>> runProgram;
  // Set by --from-notification: the game was opened from a reminder.
  static inline bool openedFromNotification = false;

  struct Session {
    bool sessionBus = false;
    bool userServices = false;
  };
  // `program` is the game's own path, `dataDir` the data folder it passes on ("" for the default).
  DesktopNotifications(Session session, std::string program, std::string dataDir);
  // Reminders that are logged and skipped.
  static std::unique_ptr<LocalNotifications> Offline();
  // The session as it is now, this program and the data folder in use.
  static std::unique_ptr<DesktopNotifications> ForThisSession();

  void CancelAll() override;
  void RegisterChannel(const NotificationChannel& channel) override;
  int Schedule(const NotificationRecord& record, const std::string& channelId) override;
  bool IsScheduled(int id) override;
  bool OpenedFromNotification() override { return openedFromNotification; }

  // The timer unit of a reminder: "vellmora-reminder-<n>", n from 1.
  static std::string UnitName(int id);
  // systemd-run --user --unit=<unit> --on-active=<s> [--on-unit-active=<r>]
  //   --timer-property=AccuracySec=1s -- <program> [--data-dir D] --show-reminder <title> <text>
  std::vector<std::string> TimerCommand(int id, std::int64_t delaySeconds, const NotificationRecord& record) const;
  // systemctl --user stop <unit>.timer
  static std::vector<std::string> StopCommand(int id);
  // systemctl --user is-active --quiet <unit>.timer
  static std::vector<std::string> QueryCommand(int id);
  bool Available() const { return session_.sessionBus && session_.userServices; }

  static constexpr int kMaxIds = 4;  // one unit per reminder, reused by every set

 private:
  Session session_;
  std::string program_;
  std::string dataDir_;
  int nextId_ = 1;
};

// `vellmora --show-reminder TITLE TEXT`: shows the reminder and waits; when
// the player opens it, starts `program --from-notification` (with the data
// folder). The process exit code.
int ShowReminderAndWait(const std::string& program, const std::string& dataDir, const std::string& title,
                        const std::string& text);
