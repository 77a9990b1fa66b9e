#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Object;
class GameObject;
class Component;

namespace detail {
// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct Life {
    Object* object = nullptr;
    bool alive = true;
};
class World;
std::shared_ptr<Life> LifeOf(const Object* object);
}  // namespace detail

// Base of everything that lives in a scene (GameObject, Component). Owned by the engine only;
// hold a Ref<T> across frames, never a raw pointer. Not assignable; copying is done by Instantiate.
class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int64_t InstanceId() const { return id_; }
    // False once destroyed (after the deferred destroy has run, or at once for DestroyImmediate).
    bool IsAlive() const { return life_->alive; }

protected:
    Object();
    Object(const Object& other);  // fresh identity; name copied

private:
    std::string name_;
    int64_t id_;
    std::shared_ptr<detail::Life> life_;
    template <class T> friend class Ref;
    friend class detail::World;
    friend std::shared_ptr<detail::Life> detail::LifeOf(const Object* object);
};

inline std::shared_ptr<detail::Life> detail::LifeOf(const Object* object) { return object->life_; }

}  // namespace engine
