/*
 * Prepares the analytics folder at start-up and attaches a day log to the event sink only if the
 * folder proves usable. The check runs before the log is created, and a failure leaves the sink
 * without a file and logs the reason.
 */
#include "Services/AnalyticsInitializer.h"

#include <cstdio>
#include <system_error>

#include "Managers/EstadoJuego.h"

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
  }
  return "UnavailableOther";
}

std::filesystem::path AnalyticsInitializer::Folder() {
  if (!folderOverride.empty()) return folderOverride;
  return std::filesystem::path(EstadoJuego::DataFolder()) / "analytics";
}

DependencyStatus AnalyticsInitializer::CheckAndFixDependencies(const std::filesystem::path& folder) {
  std::error_code ec;
  // The error code keeps this from throwing; its value is not read, because the directory test
  // that follows decides.
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return DependencyStatus::UnavailableMissing;
  // Creating a real file shows whether the folder accepts one; the probe is then removed so only
  // logs remain.
  const std::filesystem::path probe = folder / ".check";
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  if (!f) return DependencyStatus::UnavailablePermission;
  std::fclose(f);
  std::filesystem::remove(probe, ec);
  return DependencyStatus::Available;
}

void AnalyticsInitializer::Start() {
  const std::filesystem::path folder = Folder();
  const DependencyStatus status = CheckAndFixDependencies(folder);
  if (status == DependencyStatus::Available) {
    app = std::make_shared<AnalyticsLog>(folder);
    Analytics::app = app;
  } else {
    eng::Debug::LogError(std::string("Could not resolve all analytics dependencies: ") + DependencyStatusName(status));
  }
}
