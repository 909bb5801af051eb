/*
 * Runs the game state's life: it claims the single instance, loads the player's data or builds a
 * new player's, saves on request and keeps the game clock. Awake sets the path and calls Cargar,
 * which reads through onLoad. Guardar writes through onSave, and the default SaveToFile finds its
 * state in savingNow_. The season and the current time depend on serverTime, so GetServerTime must
 * have taken its first step before they give a value.
 */
#include "Managers/EstadoJuego.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include <eng/platform.h>

#include "Managers/DatosAGuardar.h"
#include "Managers/SaveFile.h"
#include "UI/SaveNotice.h"
#include "content/Startup.h"

// Sizes the lists to the catalogs, so ids are valid indexes even before Cargar fills them.
EstadoJuego::EstadoJuego()
    : unitAttributes(ConstantsDM::NUM_UNITS),
      fortressAttributes(ConstantsDM::NUM_FORTRESSES),
      cardAttributes(ConstantsDM::NUM_CARDS),
      trainingRooms(ConstantsDM::NUM_TRAINING_ROOMS) {}

// ---------------------------------------------------------------- lifecycle

void EstadoJuego::Awake() {
  if (onKeepScreenAwake) onKeepScreenAwake();
  // The path has to be set before Cargar, whose default hook loads from it.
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
    // Runs while this state is still registered, so the hook can reach it through estadoJuego.
    onQuitNotifications();
    estadoJuego.reset();
  }
}

// ---------------------------------------------------------------- save and load

void EstadoJuego::Guardar() {
  ++saveRequests;
  if (!onSave) return;
  // onSave takes no argument, so the state is passed through savingNow_. Restoring the previous
  // value lets a save nested inside another finish without losing the outer one's state.
  EstadoJuego* const outer = savingNow_;
  savingNow_ = this;
  onSave();
  savingNow_ = outer;
}

// The player is told on screen whenever progress is not being saved.
void EstadoJuego::SaveToFile() {
  if (!savingNow_) return;
  SaveFile::Save(*savingNow_);
  if (SaveFile::ProgressNotSaved()) SaveNotice::Create();
}

bool EstadoJuego::LoadFromFile(EstadoJuego& state) {
  const bool loaded = SaveFile::LoadInto(state);
  if (SaveFile::ProgressNotSaved()) SaveNotice::Create();
  return loaded;
}

void EstadoJuego::RequestSave() {
  if (EstadoJuego* state = estadoJuego.get()) state->Guardar();
}

void EstadoJuego::Cargar() {
  // The repairs below apply only to a loaded save. They change memory alone and reach the file
  // with the next Guardar.
  if (!onLoad || !onLoad(*this)) {
    SetFirstRunValues();
    return;
  }
  // The load's repairs, in order.
  if (equipment.playerName.empty()) {
    equipment.playerName = Equipment::SetRandomPlayerName();
    eng::Debug::Log("EstadoJuego: the save had no player name; now " + equipment.playerName);
  }
  if (challenges.GetAllActiveChallenges().size() == 4) {
    challenges = Challenges("", "");
    eng::Debug::Log("EstadoJuego: the save's challenge book had 4 active challenges; a new book replaces it");
  }
}

void EstadoJuego::Reset() {
  eng::Debug::Log("EstadoJuego: save file " + rutaArchivo);
  if (rutaArchivo.empty()) return;
  std::error_code ec;
  // Read before Delete, since the file is gone afterwards. A failed check counts as no file.
  const bool present = std::filesystem::exists(rutaArchivo, ec);
  // Only a file this run may write is deleted: never another copy's save or one left in
  // place (then nothing changes, in memory either).
  if (!SaveFile::Delete(rutaArchivo) || !present) return;
  Cargar();
}

void EstadoJuego::SetFirstRunValues() { DatosAGuardar::FirstRun().MoveInto(*this); }

// ---------------------------------------------------------------- game clock

int EstadoJuego::RoundHalfToEven(double seconds) {
  const double lower = std::floor(seconds);
  const double rest = seconds - lower;
  double rounded = lower;
  // 2.5 gives 2 and 3.5 gives 4. The test is against 0 because fmod of a negative odd number is
  // -1: -2.5 has lower -3 and gives -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1;
  // Clamped first, as converting an out-of-range double to int is undefined.
  return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

eng::Routine EstadoJuego::GetServerTime(std::function<void(bool)> callback) {
  if (!serverTime) {
    serverTime = deviceUtcNow ? deviceUtcNow() : DateTime::UtcNow();
    realtimeSinceGetDate = RoundHalfToEven(eng::Time::realtimeSinceStartupAsDouble());
    // NumSeason reads serverTime, so the clock must be set before this call.
    battlePass.CheckActualBattlePass(NumSeason(), trainingRooms);
    challenges.CheckActualChallenges();
    dailyRewards.CheckConcurrentDays(serverTime);
    bank.CheckInitBank(serverTime);
    Guardar();
  }
  if (callback) callback(true);
  co_await eng::NextFrame{};
}

std::optional<DateTime> EstadoJuego::GetCurrentTime() const {
  if (!serverTime) return std::nullopt;
  const int now = RoundHalfToEven(eng::Time::realtimeSinceStartupAsDouble());
  // Both readings are whole seconds: a clock fixed at 10.4 (10) and read at 75.5 (76) has advanced
  // 66 seconds.
  return *serverTime + TimeSpan::FromSeconds(double(now) - double(realtimeSinceGetDate));
}

int EstadoJuego::SeasonNumber(DateTime start, DateTime t) {
  const float days = float((t - start).TotalDays());
  const float weeks = days / 7.0f;
  // Ten days are 1.43 weeks, season 2; exactly seven days are still season 1.
  return int(std::ceil(weeks)) + 0;  // + 0 turns a negative zero into 0
}

std::string EstadoJuego::NumSeason() const {
  if (!serverTime) {
    eng::Debug::LogError("EstadoJuego: the season was asked for before the game clock was read");
    return "";
  }
  // Uses the first reading, so the season stays the same for the whole run even if a boundary
  // passes.
  return std::to_string(SeasonNumber(SEASONS_START_DATE, *serverTime));
}

std::optional<DateTime> EstadoJuego::GetFirstDayOfNextSeason() const {
  const std::optional<DateTime> now = GetCurrentTime();
  if (!now) return std::nullopt;
  // Season n ends 7n days after the start: ten days in, the result is day 14.
  return SEASONS_START_DATE + TimeSpan::FromDays(7.0 * SeasonNumber(SEASONS_START_DATE, *now));
}

// ---------------------------------------------------------------- language

int EstadoJuego::LanguageFromLocale(std::string_view locale) {
  const std::string code = eng::Application::LanguageFromLocale(std::string(locale));
  return (code == "es" || code == "ca" || code == "eu") ? 0 : 1;
}

void EstadoJuego::SetFPS() {
  // FrameRateManager::Awake writes the same two settings, so the later call decides.
  eng::Application::vSyncCount = 0;
  eng::Application::targetFrameRate = 30;
}

void EstadoJuego::SetLanguage() {
  languageDetected = LanguageFromLocale(languageOverride.empty() ? eng::Application::systemLanguage() : languageOverride);
}

// ---------------------------------------------------------------- save folder

std::string EstadoJuego::DefaultPersistentDataPath() { return eng::Application::persistentDataPath(); }
