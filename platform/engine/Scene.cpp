/*
 * Scene loading, unloading and lookup, kept in the World and reached through SceneManager's static
 * functions. Loading runs a registered builder at once with the new scene as the target for root
 * objects, then tells the sceneLoaded handlers. Scenes that go away move to unloadedScenes,
 * because their objects still point to them until the deferred destroys have run. Queries and
 * RemoveSceneLoaded do nothing or answer empty without an engine; the other calls need one, since
 * W() aborts.
 */
#include "platform/engine/Scene.h"

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* r : roots_)
        if (r->IsAlive() && !r->IsDestroying()) out.push_back(r);
    return out;
}

namespace detail {

// The name is checked before anything changes, so an unknown one leaves the loaded scenes as they
// were.
bool World::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto it = builders.find(name);
    if (it == builders.end()) {
        LogError(fmt::format("LoadScene: no scene named '{}'", name));
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        for (auto& s : scenes) {
            for (GameObject* r : s->roots_) RequestDestroy(r->life_, true, 0.0);
            s->loaded_ = false;
            unloadedScenes.push_back(std::move(s));
        }
        scenes.clear();
        // Cleared so that the new scene becomes the active one below; an additive load keeps the
        // current one.
        activeScene = nullptr;
    }
    scenes.emplace_back(new Scene(std::string(name)));
    Scene* scene = scenes.back().get();
    if (activeScene == nullptr) activeScene = scene;
    // Saved and put back because a builder may load another scene, whose build must not leave the
    // outer one without its target.
    Scene* previous = buildingScene;
    buildingScene = scene;
    auto builder = it->second;  // a builder may register scenes
    // A throwing builder does not undo the load: the scene stays with what was built so far, the
    // handlers run and the result is true.
    try {
        builder(*scene);
    } catch (const std::exception& e) {
        LogError(fmt::format("LoadScene: building '{}' threw: {}", name, e.what()));
    } catch (...) {
        LogError(fmt::format("LoadScene: building '{}' threw", name));
    }
    buildingScene = previous;
    // Walks a copy, since a handler may add or remove handlers; one removed meanwhile is still
    // called this time.
    auto handlers = sceneLoaded;
    for (auto& h : handlers) {
        try {
            h.second(*scene, mode);
        } catch (const std::exception& e) {
            LogError(fmt::format("scene loaded handler threw: {}", e.what()));
        } catch (...) {
            LogError("scene loaded handler threw");
        }
    }
    return true;
}

// Takes the first match when a name is loaded twice. The persistent scene is not in this list and
// cannot be unloaded.
bool World::UnloadScene(std::string_view name) {
    for (auto it = scenes.begin(); it != scenes.end(); ++it) {
        if ((*it)->Name() != name) continue;
        for (GameObject* r : (*it)->roots_) RequestDestroy(r->life_, true, 0.0);
        (*it)->loaded_ = false;
        Scene* gone = it->get();
        unloadedScenes.push_back(std::move(*it));
        scenes.erase(it);
        if (activeScene == gone) activeScene = scenes.empty() ? nullptr : scenes.front().get();
        if (buildingScene == gone) buildingScene = nullptr;
        return true;
    }
    return false;
}

void World::MoveToPersistent(GameObject* root) {
    if (root->scene_ == persistent.get()) return;
    Detach(root);
    Attach(root, nullptr, persistent.get());
}

}  // namespace detail

void SceneManager::RegisterScene(std::string name, Builder builder) {
    detail::W().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) {
    auto* w = detail::TryWorld();
    return w != nullptr && w->builders.find(name) != w->builders.end();
}

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) { return detail::W().LoadScene(name, mode); }
bool SceneManager::UnloadScene(std::string_view name) { return detail::W().UnloadScene(name); }

Scene* SceneManager::ActiveScene() {
    auto* w = detail::TryWorld();
    return w != nullptr ? w->activeScene : nullptr;
}

// A pointer that is not among the loaded scenes, null and the persistent scene included, is
// ignored.
void SceneManager::SetActiveScene(Scene* scene) {
    auto& w = detail::W();
    for (auto& s : w.scenes)
        if (s.get() == scene) w.activeScene = scene;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    auto* w = detail::TryWorld();
    if (w == nullptr) return nullptr;
    for (auto& s : w->scenes)
        if (s->Name() == name) return s.get();
    // Checked last, so a loaded scene of the same name wins.
    if (w->persistent->Name() == name) return w->persistent.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    auto* w = detail::TryWorld();
    if (w == nullptr) return out;
    for (auto& s : w->scenes) out.push_back(s.get());
    return out;
}

int SceneManager::OnSceneLoaded(std::function<void(Scene&, LoadSceneMode)> handler) {
    auto& w = detail::W();
    int id = ++w.nextHandlerId;
    w.sceneLoaded.emplace_back(id, std::move(handler));
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    auto* w = detail::TryWorld();
    if (w == nullptr) return;
    std::erase_if(w->sceneLoaded, [id](const auto& h) { return h.first == id; });
}

}  // namespace engine
