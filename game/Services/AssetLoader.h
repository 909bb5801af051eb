#pragma once
// Asynchronous loading of assets by key: unit templates and their icons (the
// engine's templates) and sprites (the art library). A load completes a few
// frames after it started, so routines can co_await it like any other
// background operation; a key the store does not hold fails.
#include <eng/core.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <eng/per_run.h>

enum class AssetKind {
  Object,  // a template registered with eng::Templates
  Sprite,  // a drawing or picture of eng::ArtLibrary::Default()
};

// One load: done once it finished, whether it succeeded or not.
class AssetLoad : public eng::AsyncOperation {
 public:
  enum class Status { Loading, Succeeded, Failed };

  std::string key;
  AssetKind kind = AssetKind::Object;
  Status status = Status::Loading;
  // The loaded asset, once succeeded: the key to instantiate or draw it by.
  std::string result;
  // Why a failed load failed.
  std::string error;

  bool Succeeded() const { return status == Status::Succeeded; }
};

class AssetLoader {
 public:
  // Starts loading `key`. The operation completes after LoadFrames() frames
  // (at the end of the frame); an empty key fails at once. Loading a key again
  // is a new load of its own.
  static std::shared_ptr<AssetLoad> LoadAssetAsync(const std::string& key, AssetKind kind);

  // Whether `key` was loaded and not released since.
  static bool IsLoaded(const std::string& key);
  // Forgets a loaded asset (nothing for a key that is not loaded).
  static void Release(const std::string& key);
  // Keys loaded and not released, sorted.
  static std::vector<std::string> LoadedKeys();

  // Frames a load takes (at least 1; 2 by default).
  static void SetLoadFrames(int frames);
  static int LoadFrames();

  // Loads started since the last engine reset, in order (every key once per start).
  static const std::vector<std::string>& StartedLoads();
  // Loads not finished yet.
  static int PendingLoads();

  // Called as each load starts, before it is queued; whatever it throws
  // reaches the caller of LoadAssetAsync (the store's own errors look like this).
  static inline eng::PerRun<std::function<void(const std::string& key, AssetKind kind)>> onLoadStarting;
};
