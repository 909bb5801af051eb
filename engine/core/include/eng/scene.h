#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/build_error.h"
#include "eng/event.h"
#include "eng/routine.h"

namespace eng {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const { return roots_; }

 private:
  friend struct World;
  friend class SceneManager;
  friend class GameObject;
  std::string name_;
  int handle_ = 0;
  bool loaded_ = false;
  bool unloading_ = false;
  std::vector<GameObject*> roots_;
};

// Scenes are builder functions registered by name. A load asked for during a
// frame happens at the end of that frame (after the deferred destroys); asked
// for between frames it happens at once. Asynchronous loads climb to 0.9 over
// a few frames, hold there until allowSceneActivation, then activate. A
// builder that throws ends the load with a BuildError (thrown by LoadScene, or
// by the Engine::Step that carries the load out) and leaves no scene behind;
// the scenes a Single load unloaded stay unloaded.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  static void Register(const std::string& name, Builder builder);
  static bool IsRegistered(const std::string& name);
  static std::vector<std::string> RegisteredNames();

  // False, with a logged error, for an unregistered name.
  static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Null, with a logged error, for an unregistered name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Unloads at the end of the frame; null with a logged error when not loaded.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static Scene* GetSceneByName(const std::string& name);
  static bool IsSceneLoaded(const std::string& name);
  static int sceneCount();
  static Scene* GetSceneAt(int index);

  static Event<Scene&, LoadSceneMode>& sceneLoaded();
  static Event<Scene&>& sceneUnloaded();

  // Frames an asynchronous load takes to reach 0.9 (default 3).
  static void SetAsyncLoadFrames(int frames);
};

}  // namespace eng
