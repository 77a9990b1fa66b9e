#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
namespace detail { class World; }

// A loaded scene: a name and its root objects (owned by the engine).
class Scene {
public:
    const std::string& Name() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    // Live root objects in sibling order.
    std::vector<GameObject*> RootObjects() const;
    // The scene that holds objects kept across loads (DontDestroyOnLoad).
    bool IsPersistent() const { return persistent_; }

private:
    explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
    std::string name_;
    bool loaded_ = true;
    bool persistent_ = false;
    std::vector<GameObject*> roots_;
    friend class GameObject;
    friend struct SceneManager;
    friend class Engine;
    friend class detail::World;
};

enum class LoadSceneMode { Single, Additive };

// Scenes are made by named builders registered in code. A builder creates the scene's objects
// (GameObject::Create without a parent puts roots into the scene being built). Loading runs the
// builder at once; Single mode first marks every object of the loaded scenes (not the
// persistent ones) for destroy at the end of the frame.
struct SceneManager {
    using Builder = std::function<void(Scene&)>;
    static void RegisterScene(std::string name, Builder builder);
    static bool HasScene(std::string_view name);
    // False (and an error logged) for an unknown name.
    static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Marks the scene's objects for destroy and removes the scene; false if not loaded.
    static bool UnloadScene(std::string_view name);
    static Scene* ActiveScene();
    static void SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    static std::vector<Scene*> LoadedScenes();
    // Called after each load with the loaded scene; returns an id for RemoveSceneLoaded.
    static int OnSceneLoaded(std::function<void(Scene&, LoadSceneMode)> handler);
    static void RemoveSceneLoaded(int id);
};

}  // namespace engine
