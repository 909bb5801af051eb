/*
 * Builds four reminder records in the player's language and hands them to a LocalNotifications
 * backend; the desktop backend below turns each record into a systemd user timer. Awake must build
 * the texts before the records, since the records hold copies of them. After that, EstadoJuego and
 * Bank reach the service through static hooks, and pause, resume and quit drive scheduling and
 * cancelling. Fire times are set from Now() and turned back into delays with the same Now(), so
 * both halves have to keep sharing one clock.
 */
#include "Services/NotifcationsService.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include <eng/desktop_session.h>
#include <eng/platform.h>

#include "Managers/EstadoJuego.h"
#include "Services/Analytics.h"
#include "content/Startup.h"

namespace {

// The UTF-8 bytes of one Unicode code point.
std::string Utf8(char32_t c) {
  // The leading byte carries the length and each following byte six bits. 0x270C takes the
  // three-byte branch and gives E2 9C 8C; 0x1F381 takes the last one and gives F0 9F 8E 81.
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// The search resumes after the inserted text, so a replacement that contains the mark is not
// expanded again. `mark` must not be empty: find would match at every position and the loop would
// not end.
void ReplaceAll(std::string& text, std::string_view mark, const std::string& with) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
    text.replace(at, mark.size(), with);
}

// Shifts UTC by the zone's current offset, daylight saving included. With tm_gmtoff at 7200, 10:00
// UTC becomes 12:00 local.
DateTime LocalClock() {
  const DateTime utc = DateTime::UtcNow();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return DateTime((utc + TimeSpan::FromSeconds(double(local.tm_gmtoff))).ticks, DateTimeKind::Local);
}

DateTime Now() { return NotifcationsService::localNow ? NotifcationsService::localNow() : LocalClock(); }

// A missing game state counts as switched off.
bool Enabled() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->notificationsEnabled;
}

}  // namespace

NotifcationsService::NotifcationsService()
    : EMOJI_VICTORY_HAND(Utf8(0x270C)),
      EMOJI_WRAPPED_GIFT(Utf8(0x1F381)),
      EMOJI_SLOT_MACHINE(Utf8(0x1F3B0)),
      EMOJI_MONEY_MOUTH_FACE(Utf8(0x1F911)),
      EMOJI_MONEY_BAG(Utf8(0x1F4B0)),
      EMOJI_UP_ARROW(Utf8(0x2B06)),
      EMOJI_FLEXED_BICEPS(Utf8(0x1F4AA)) {}

NotifcationsService* NotifcationsService::Create() {
  eng::GameObject* go = eng::GameObject::Create("NotifcationsService");
  // Awake runs for the new component and may turn it down as a duplicate; the reference shows
  // whether the object survived, so the caller gets null and not a dangling pointer.
  const eng::Ref<eng::GameObject> alive(go);
  auto* service = go->AddComponent<NotifcationsService>();
  return alive ? service : nullptr;
}

void NotifcationsService::Awake() {
  // A duplicate leaves here with platform_ still null, which is why the scheduling methods test it
  // first.
  if (!eng::ClaimSingleInstance(notificationsService, this)) return;
  platform_ = makePlatform ? makePlatform() : DesktopNotifications::Offline();
  InitTexts();
  // Timers outlive the process that set them, so those of the previous run are cleared before this
  // run sets its own.
  platform_->CancelAll();
  platform_->RegisterChannel(defaultNotificationChanel);
  CreateNotifications();
  if (platform_->OpenedFromNotification()) Analytics::LogEvent("notification_open");
  // The game state's quit handler schedules the reminders, then lets the service go.
  EstadoJuego::onQuitNotifications = [] {
    // The hooks look the service up when called and capture no pointer, so a call after its end
    // does nothing.
    if (NotifcationsService* service = notificationsService.get()) service->SendNotificationsOnApplicationQuit();
    notificationsService.reset();
  };
  Bank::onUpdateBankText = [] {
    if (NotifcationsService* service = notificationsService.get()) service->UpdateBankText();
  };
}

void NotifcationsService::OnDestroy() {
  // Only the instance that holds the claim may clear the hooks; a rejected duplicate would
  // otherwise cut off the live service.
  if (notificationsService.get() != this) return;
  notificationsService.reset();
  EstadoJuego::onQuitNotifications = nullptr;
  Bank::onUpdateBankText = nullptr;
}

void NotifcationsService::OnApplicationPause(bool paused) {
  if (!platform_ || !Enabled()) return;
  if (paused)
    SendNotifications();
  else
    platform_->CancelAll();
}

// ---- texts and records ----

std::string NotifcationsService::WithEmoji(std::string text) const {
  const std::pair<std::string_view, const std::string*> emoji[] = {
      {"{EMOJI_VICTORY_HAND}", &EMOJI_VICTORY_HAND}, {"{EMOJI_WRAPPED_GIFT}", &EMOJI_WRAPPED_GIFT},
      {"{EMOJI_SLOT_MACHINE}", &EMOJI_SLOT_MACHINE}, {"{EMOJI_MONEY_MOUTH_FACE}", &EMOJI_MONEY_MOUTH_FACE},
      {"{EMOJI_MONEY_BAG}", &EMOJI_MONEY_BAG},       {"{EMOJI_UP_ARROW}", &EMOJI_UP_ARROW},
      {"{EMOJI_FLEXED_BICEPS}", &EMOJI_FLEXED_BICEPS}};
  // Marks are matched with their braces, and a mark missing from the table stays in the text as
  // written.
  for (const auto& [mark, value] : emoji) ReplaceAll(text, mark, *value);
  return text;
}

void NotifcationsService::InitTexts() {
  const Content::GameContent* content = Content::Current();
  // Without content the texts stay empty, and Awake still goes on to build the records from them.
  if (!content) {
    eng::Debug::LogError("reminders: no game content, so no reminder texts");
    return;
  }
  auto build = [this](const std::string& text) { return WithEmoji(text); };
  const NotificationTexts& t = content->notificationTexts;
  NOTIF_DAILYREWARDS_TEXT_ES = build(t.dailyRewards.textES);
  NOTIF_DAILYREWARDS_TEXT_EN = build(t.dailyRewards.textEN);
  NOTIF_ORACLES_TEXT_ES = build(t.oracles.textES);
  NOTIF_ORACLES_TEXT_EN = build(t.oracles.textEN);
  NOTIF_TRAINING_TEXT_ES = build(t.training.textES);
  NOTIF_TRAINING_TEXT_EN = build(t.training.textEN);
  UpdateBankText();
}

void NotifcationsService::UpdateBankText() {
  const Content::GameContent* content = Content::Current();
  if (!content) return;
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Without a game state the chest text falls back to the base capacity, and to English below.
  const std::string capacity = std::to_string(state ? state->bank.GetCapacity() : Bank::BASE_CAPACITY);
  auto build = [&](std::string text) {
    ReplaceAll(text, NotificationTexts::CAPACITY_MARK, capacity);
    return WithEmoji(std::move(text));
  };
  NOTIF_BANK_TEXT_ES = build(content->notificationTexts.bank.textES);
  NOTIF_BANK_TEXT_EN = build(content->notificationTexts.bank.textEN);
  const bool spanish = state && state->languageDetected == 0;
  // The record holds its own copy of the text, so it is updated here too. A timer already set
  // keeps the old capacity, because its text was fixed in its command line.
  notificationBank.text = spanish ? NOTIF_BANK_TEXT_ES : NOTIF_BANK_TEXT_EN;
}

void NotifcationsService::CreateNotifications() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  const bool spanish = state && state->languageDetected == 0;
  // Only a placeholder: SendNotifications sets the real fire time just before scheduling.
  const DateTime now = Now();
  auto make = [&](const std::string& es, const std::string& en, std::optional<std::int64_t> repeat) {
    return NotificationRecord{kTitle, spanish ? es : en, kSmallIcon, kLargeIcon, now, repeat};
  };
  // With first firings at 24 h and 48 h and a 48 h repeat, the two reminders alternate: the daily
  // reward at 24, 72 and 120 h, Oracles at 48, 96 and 144 h. The chest and training reminders fire
  // once.
  notificationDailyRewards = make(NOTIF_DAILYREWARDS_TEXT_ES, NOTIF_DAILYREWARDS_TEXT_EN, kRepeatSeconds);
  notificationOracles = make(NOTIF_ORACLES_TEXT_ES, NOTIF_ORACLES_TEXT_EN, kRepeatSeconds);
  notificationBank = make(NOTIF_BANK_TEXT_ES, NOTIF_BANK_TEXT_EN, std::nullopt);
  notificationTraining = make(NOTIF_TRAINING_TEXT_ES, NOTIF_TRAINING_TEXT_EN, std::nullopt);
}

// ---- scheduling ----

void NotifcationsService::SendNotificationsOnApplicationQuit() {
  if (!platform_) return;
  // The daily reward stands for the whole set, as every set includes it. Its id is 0 until a set
  // has been scheduled, which the desktop reports as not pending, so a quit without a pause still
  // schedules.
  if (!platform_->IsScheduled(idSendedNotificationDailyRewards) && Enabled()) SendNotifications();
}

void NotifcationsService::SendNotifications() {
  if (!platform_) return;
  // One reading of the clock serves all four, so their distances from each other stay exact.
  const DateTime now = Now();
  notificationDailyRewards.fireTime = now.AddHours(24);
  idSendedNotificationDailyRewards = platform_->Schedule(notificationDailyRewards, kChannelId);
  notificationOracles.fireTime = now.AddHours(48);
  idSendedNotificationOracles = platform_->Schedule(notificationOracles, kChannelId);
  notificationBank.fireTime = now.AddSeconds(SecondsToFullBank());
  idSendedNotificationBank = platform_->Schedule(notificationBank, kChannelId);
  const int training = SecondsToFinishAllTrainings();
  // Zero means nothing is in training, so this reminder is left out; the chest's is sent even when
  // the chest is already full.
  if (training > 0) {
    notificationTraining.fireTime = now.AddSeconds(training);
    idSendedNotificationTraining = platform_->Schedule(notificationTraining, kChannelId);
  }
}

int NotifcationsService::SecondsToFullBank() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->serverTime) return 10800;
  const Bank& bank = state->bank;
  const auto now = state->GetCurrentTime();
  // The division drops the remainder, and the income counts as at least 1 to avoid dividing by
  // zero. With 600 still to fill and an income of 7, that is 85 ticks or 425 s; a full chest gives
  // 0 ticks and so the 300 s minimum.
  const int ticks = (bank.GetCapacity() - bank.GetAccumulated(now)) / std::max(1, bank.GetIncome());
  return std::max(300, ticks * Bank::SECONDS_PER_TICK);
}

int NotifcationsService::SecondsToFinishAllTrainings() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->serverTime) return 0;
  const auto now = state->GetCurrentTime();
  if (!now) return 0;
  double longest = 0;
  for (const TrainingRoom& room : state->trainingRooms) {
    if (room.IsFree()) continue;
    // A training lasts three hours from its start. Rooms started 1 h and 2 h ago have 7200 s and
    // 3600 s left, so 7200 wins; an overdue room is negative and loses to the initial 0.
    longest = std::max(longest, (room.startTime.AddHours(3) - *now).TotalSeconds());
  }
  // Clamped before the cast, since converting a double beyond int's range is undefined.
  const int seconds = int(std::min(std::floor(longest), double(std::numeric_limits<int>::max())));
  if (seconds <= 0) return 0;
  return std::max(seconds, 600);
}

// ---- the desktop ----

DesktopNotifications::DesktopNotifications(Session session, std::string program, std::string dataDir)
    : session_(session), program_(std::move(program)), dataDir_(std::move(dataDir)) {}

std::unique_ptr<LocalNotifications> DesktopNotifications::Offline() {
  return std::make_unique<DesktopNotifications>(Session{}, "", "");
}

std::unique_ptr<DesktopNotifications> DesktopNotifications::ForThisSession() {
  // The session is probed once, so Available() keeps this answer for the object's whole life.
  const eng::DesktopSession s = eng::DesktopSession::Probe();
  return std::make_unique<DesktopNotifications>(Session{s.sessionBus, s.userServices}, eng::RunningProgramPath(),
                                                EstadoJuego::DataFolder());
}

// The name depends on the id alone, so a later process can stop or query these timers without any
// saved record.
std::string DesktopNotifications::UnitName(int id) { return "vellmora-reminder-" + std::to_string(id); }

std::vector<std::string> DesktopNotifications::TimerCommand(int id, std::int64_t delaySeconds,
                                                            const NotificationRecord& record) const {
  // A fire time already past becomes a delay of one second.
  std::vector<std::string> argv = {"systemd-run", "--user", "--unit=" + UnitName(id),
                                   "--on-active=" + std::to_string(std::max<std::int64_t>(1, delaySeconds))};
  if (record.repeatSeconds) argv.push_back("--on-unit-active=" + std::to_string(*record.repeatSeconds));
  // The "--" ends systemd-run's own options; what follows belongs to the game. Title and text
  // travel as separate arguments with no shell between, so spaces and quotes need no escaping.
  argv.insert(argv.end(), {"--timer-property=AccuracySec=1s", "--", program_});
  if (!dataDir_.empty()) argv.insert(argv.end(), {"--data-dir", dataDir_});
  argv.insert(argv.end(), {"--show-reminder", record.title, record.text});
  return argv;
}

std::vector<std::string> DesktopNotifications::StopCommand(int id) {
  return {"systemctl", "--user", "stop", UnitName(id) + ".timer"};
}

std::vector<std::string> DesktopNotifications::QueryCommand(int id) {
  return {"systemctl", "--user", "is-active", "--quiet", UnitName(id) + ".timer"};
}

namespace {
int Run(const std::vector<std::string>& argv) {
  return DesktopNotifications::runProgram ? DesktopNotifications::runProgram(argv) : eng::RunProgram(argv);
}
}  // namespace

void DesktopNotifications::CancelAll() {
  nextId_ = 1;
  if (!Available()) return;
  // Stops every possible unit, since nothing records which ones an earlier run left; stopping one
  // that does not exist fails, and that status is ignored.
  for (int id = 1; id <= kMaxIds; ++id) Run(StopCommand(id));
}

void DesktopNotifications::RegisterChannel(const NotificationChannel&) {
  // The desktop has no channels: every reminder goes out under the game's name.
}

int DesktopNotifications::Schedule(const NotificationRecord& record, const std::string&) {
  const int id = nextId_;
  // Cycles 1, 2, 3, 4 and back to 1. An id is used up even when the desktop offers no timers, so
  // callers get a valid one either way.
  nextId_ = nextId_ % kMaxIds + 1;
  const std::int64_t delay = std::int64_t(std::llround((record.fireTime - Now()).TotalSeconds()));
  if (!Available()) {
    eng::Debug::Log(std::string("reminders: the desktop offers no ") +
                    (session_.sessionBus ? "user service manager (systemd --user)" : "session bus") +
                    ", so the reminder due in " + std::to_string(delay) + " s is not scheduled");
    return id;
  }
  Run(StopCommand(id));  // a unit of an earlier set that was never cancelled
  // A failure is only logged; the id is still returned, and IsScheduled then finds no active timer
  // for it.
  if (Run(TimerCommand(id, delay, record)) != 0)
    eng::Debug::LogWarning("reminders: systemd-run could not schedule " + UnitName(id));
  return id;
}

bool DesktopNotifications::IsScheduled(int id) {
  if (!Available() || id < 1 || id > kMaxIds) return false;
  // is-active exits with 0 only for an active unit, so a failure to run the query also counts as
  // not pending.
  return Run(QueryCommand(id)) == 0;
}

int ShowReminderAndWait(const std::string& program, const std::string& dataDir, const std::string& title,
                        const std::string& text) {
  std::string error;
  // Runs in the process the timer started, not in the game. The callback starts the game with the
  // same data folder, so the player returns to the same saved state.
  const bool shown = eng::ShowNotificationAndWait(NotifcationsService::kTitle, title, text, "", [&] {
    std::vector<std::string> argv = {program};
    if (!dataDir.empty()) argv.insert(argv.end(), {"--data-dir", dataDir});
    argv.push_back("--from-notification");
    eng::StartProgram(argv);
  }, error);
  if (!shown) eng::Debug::LogWarning("reminders: " + error);
  return shown ? 0 : 1;
}
