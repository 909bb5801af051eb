#include "Managers/EstadoJuego.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include <eng/platform.h>

#include "content/Startup.h"

EstadoJuego::EstadoJuego()
    : unitAttributes(ConstantsDM::NUM_UNITS),
      fortressAttributes(ConstantsDM::NUM_FORTRESSES),
      cardAttributes(ConstantsDM::NUM_CARDS),
      trainingRooms(ConstantsDM::NUM_TRAINING_ROOMS) {}

// ---------------------------------------------------------------- lifecycle

void EstadoJuego::Awake() {
  if (onKeepScreenAwake) onKeepScreenAwake();
  const std::string folder = persistentDataPath.empty() ? DefaultPersistentDataPath() : persistentDataPath;
  rutaArchivo = folder + "/datos.dat";
  if (!eng::ClaimSingleInstance(estadoJuego, this)) return;  // a later copy: its object is gone
  Content::AttachTo(*this);
  Cargar();
  SetLanguage();
}

void EstadoJuego::OnApplicationQuit() {
  if (estadoJuego.get() != this) return;
  if (onQuitNotifications) {
    onQuitNotifications();
    estadoJuego.reset();
  }
}

// ---------------------------------------------------------------- save and load

void EstadoJuego::Guardar() {
  ++saveRequests;
  if (onSave) onSave();
}

void EstadoJuego::RequestSave() {
  if (EstadoJuego* state = estadoJuego.get()) state->Guardar();
}

void EstadoJuego::Cargar() {
  if (onLoad && onLoad(*this)) {
    if (challenges.GetAllActiveChallenges().size() == 4) challenges = Challenges("", "");
    return;
  }
  SetFirstRunValues();
}

void EstadoJuego::Reset() {
  eng::Debug::Log("EstadoJuego: save file " + rutaArchivo);
  std::error_code ec;
  if (rutaArchivo.empty() || !std::filesystem::exists(rutaArchivo, ec)) return;
  if (!std::filesystem::remove(rutaArchivo, ec)) {
    eng::Debug::LogError("EstadoJuego: could not delete " + rutaArchivo + ": " + ec.message());
    return;
  }
  Cargar();
}

void EstadoJuego::SetFirstRunValues() {
  notificationsEnabled = true;
  nextLoadingTip = 0;

  unitAttributes.assign(ConstantsDM::NUM_UNITS, UnitAttributes{});
  unitAttributes[0].unlocked = true;
  fortressAttributes.assign(ConstantsDM::NUM_FORTRESSES, FortressAttributes{});
  cardAttributes.assign(ConstantsDM::NUM_CARDS, CardAttributes{});
  trainingRooms.clear();
  for (int n = 0; n < ConstantsDM::NUM_TRAINING_ROOMS; ++n) trainingRooms.emplace_back(n);
  relics.clear();

  equipment = Equipment();
  battlePass = BattlePass();
  challenges = Challenges("", "");
  levelsProgress = LevelsProgress();
  speedIndex = 1;
  waitTime = 3;
  dailyRewards = DailyRewards();
  numTotalSuccessGames = 0;
  bank = Bank();
  adShop = AdShop();
  isFirstTime = true;
  isFirstTimeWarriors = true;
  isFirstTimeTraining = true;
  isFirstTimeTreasure = true;
  isFirstTimeSurvival = true;
  survivalCheckpoint = 0;
  numDailyUsesEndTrainingNow = 0;
  numDailyGamesOracles = 0;
  numDailyGamesSurvival = 0;
  promoCodesUsed.clear();
  musicMultiplier = 1;
  sfxMultiplier = 1;
  lastWorldShared = 0;
  subscribed = false;
  lastWorldRated = 0;
  rated = false;
  motivation = true;
  bonusShowing = false;
  numOnlineGames = 0;
  numOnlineWins = 0;
}

// ---------------------------------------------------------------- game clock

int EstadoJuego::RoundHalfToEven(double seconds) {
  const double lower = std::floor(seconds);
  const double rest = seconds - lower;
  double rounded = lower;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1;
  return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

eng::Routine EstadoJuego::GetServerTime(std::function<void(bool)> callback) {
  if (!serverTime) {
    serverTime = deviceUtcNow ? deviceUtcNow() : DateTime::UtcNow();
    realtimeSinceGetDate = RoundHalfToEven(eng::Time::realtimeSinceStartupAsDouble());
    battlePass.CheckActualBattlePass();
    challenges.CheckActualChallenges();
    dailyRewards.CheckConcurrentDays();
    bank.CheckInitBank();
    Guardar();
  }
  if (callback) callback(true);
  co_await eng::NextFrame{};
}

std::optional<DateTime> EstadoJuego::GetCurrentTime() const {
  if (!serverTime) return std::nullopt;
  const int now = RoundHalfToEven(eng::Time::realtimeSinceStartupAsDouble());
  return *serverTime + TimeSpan::FromSeconds(double(now) - double(realtimeSinceGetDate));
}

int EstadoJuego::SeasonNumber(DateTime start, DateTime t) {
  const float days = float((t - start).TotalDays());
  const float weeks = days / 7.0f;
  return int(std::ceil(weeks)) + 0;  // + 0 turns a negative zero into 0
}

std::string EstadoJuego::NumSeason() const {
  if (!serverTime) {
    eng::Debug::LogError("EstadoJuego: the season was asked for before the game clock was read");
    return "";
  }
  return std::to_string(SeasonNumber(SEASONS_START_DATE, *serverTime));
}

std::optional<DateTime> EstadoJuego::GetFirstDayOfNextSeason() const {
  const std::optional<DateTime> now = GetCurrentTime();
  if (!now) return std::nullopt;
  return SEASONS_START_DATE + TimeSpan::FromDays(7.0 * SeasonNumber(SEASONS_START_DATE, *now));
}

// ---------------------------------------------------------------- language

int EstadoJuego::LanguageFromLocale(std::string_view locale) {
  const std::string code = eng::Application::LanguageFromLocale(std::string(locale));
  return (code == "es" || code == "ca" || code == "eu") ? 0 : 1;
}

void EstadoJuego::SetLanguage() {
  languageDetected = LanguageFromLocale(languageOverride.empty() ? eng::Application::systemLanguage() : languageOverride);
}

// ---------------------------------------------------------------- save folder

std::string EstadoJuego::DefaultPersistentDataPath() { return eng::Application::persistentDataPath(); }
