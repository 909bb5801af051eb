#pragma once
// Starts the analytics service when its scene starts: checks that the
// service can run here (on the desktop: that its folder, <data
// folder>/analytics, exists or can be made and takes files) and, when it can,
// keeps the service's application object in `app` and hands it to Analytics,
// which from then on also writes every event to the log of today. Otherwise
// the error line "Could not resolve all analytics dependencies: <status>" is
// logged; the events are still kept and logged as before.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Services/Analytics.h"

enum class DependencyStatus {
  Available,
  UnavailableMissing,     // the folder cannot be made
  UnavailablePermission,  // the folder takes no files
};
const char* DependencyStatusName(DependencyStatus status);

class AnalyticsInitializer : public eng::Component {
 public:
  // Where the logs go; <persistent data folder>/analytics while unset.
  static inline eng::PerRun<std::filesystem::path> folderOverride;

  std::shared_ptr<AnalyticsLog> app;

  void Start() override;

  // The check: makes the folder when missing and tries a file in it.
  static DependencyStatus CheckAndFixDependencies(const std::filesystem::path& folder);
  static std::filesystem::path Folder();
};
