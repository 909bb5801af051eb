/*
 * Turns load requests into operations that finish at the end of a later frame. LoadAssetAsync
 * queues an operation in one engine system, created and registered on first use. Each EndOfFrame
 * advances the queue, and a load whose frames have run out is looked up by key in the engine's
 * stores and completed as succeeded or failed. The other static functions read or change that same
 * system's state.
 */
#include "Services/AssetLoader.h"

#include <algorithm>
#include <set>

#include <eng/render.h>

namespace {

struct Pending {
  std::shared_ptr<AssetLoad> op;
  int framesLeft = 0;
};

// Steps the loads once per frame, after the frame's scene loads; forgets
// everything when the engine resets.
class LoaderSystem : public eng::System {
 public:
  eng::SystemOrder order() const override { return eng::SystemOrder::AssetLoads; }
  void EndOfFrame() override {
    // A completion handler may start further loads: they wait for the next frame.
    std::vector<Pending> batch;
    // Swapping empties `pending` before a handler can run, so loads put back or newly started go
    // into the fresh list and not into the one being walked.
    batch.swap(pending);
    for (Pending& p : batch) {
      // With 2 frames, the first pass leaves 1 and reports progress 1 - 1/2 = 0.5; the second
      // leaves 0 and resolves the load.
      if (--p.framesLeft > 0) {
        p.op->SetProgress(1.0f - float(p.framesLeft) / float(frames));
        pending.push_back(std::move(p));
        continue;
      }
      Resolve(*p.op);
    }
  }
  void Reset() override {
    pending.clear();
    loaded.clear();
    started.clear();
    frames = 2;
  }

  void Resolve(AssetLoad& op) {
    const bool found = op.kind == AssetKind::Object ? eng::Templates::Has(op.key)
                                                    : eng::ArtLibrary::Default().Has(op.key);
    if (found) {
      op.status = AssetLoad::Status::Succeeded;
      op.result = op.key;
      loaded.insert(op.key);
    } else {
      op.status = AssetLoad::Status::Failed;
      op.error = std::string(op.kind == AssetKind::Object ? "no template" : "no sprite") + " is stored under '" +
                 op.key + "'";
    }
    // Comes last, so a handler already finds the status, the result or error, and IsLoaded up to
    // date.
    op.Complete();
  }

  std::vector<Pending> pending;
  std::set<std::string> loaded;
  std::vector<std::string> started;
  int frames = 2;
};

LoaderSystem& Loader() {
  static LoaderSystem* system = [] {
    auto* s = new LoaderSystem();  // lives as long as the program: the engine keeps a pointer to it
    eng::Engine::AddSystem(s);
    return s;
  }();
  return *system;
}

}  // namespace

std::shared_ptr<AssetLoad> AssetLoader::LoadAssetAsync(const std::string& key, AssetKind kind) {
  LoaderSystem& loader = Loader();
  if (onLoadStarting) onLoadStarting(key, kind);
  auto op = std::make_shared<AssetLoad>();
  op->key = key;
  op->kind = kind;
  if (key.empty()) {
    op->status = AssetLoad::Status::Failed;
    op->error = "an empty asset key";
    // Completed before the caller receives it; such a load enters neither `started` nor `pending`.
    op->Complete();
    return op;
  }
  loader.started.push_back(key);
  loader.pending.push_back({op, loader.frames});
  return op;
}

bool AssetLoader::IsLoaded(const std::string& key) { return Loader().loaded.count(key) != 0; }

void AssetLoader::Release(const std::string& key) { Loader().loaded.erase(key); }

std::vector<std::string> AssetLoader::LoadedKeys() {
  const auto& loaded = Loader().loaded;
  return {loaded.begin(), loaded.end()};
}

void AssetLoader::SetLoadFrames(int frames) { Loader().frames = std::max(1, frames); }
int AssetLoader::LoadFrames() { return Loader().frames; }

const std::vector<std::string>& AssetLoader::StartedLoads() { return Loader().started; }
int AssetLoader::PendingLoads() { return int(Loader().pending.size()); }
