#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// A stack of reusable items: the last one put back is the next one taken.
template <class T>
class Pool {
public:
    explicit Pool(int count) { items.reserve(count > 0 ? static_cast<size_t>(count) : 0); }
    virtual ~Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    virtual void Dispose() {
        if (disposed_) return;
        disposed_ = true;
        items.clear();
        items.shrink_to_fit();
    }
    virtual void Initialize(T made, int count) {
        prototype = std::move(made);
        for (int i = 0; i < count; ++i) items.push_back(CreateItem(prototype));
    }
    // Does not activate the item.
    T TakeItem() {
        if (items.empty()) return CreateItem(prototype);
        T item = std::move(items.back());
        items.pop_back();
        return item;
    }
    void PutItem(T item) {
        if (!item) return;
        items.push_back(item);
        DisableItem(item);
    }
    bool Disposed() const { return disposed_; }
    size_t IdleCount() const { return items.size(); }
    // Shared while the pool lives; its items hold it weakly to find out that it went.
    std::weak_ptr<const void> Token() const { return token_; }

protected:
    virtual void DisableItem(const T&) {}
    virtual T CreateItem(const T& from) = 0;

    std::vector<T> items;
    T prototype{};

private:
    bool disposed_ = false;
    std::shared_ptr<const void> token_ = std::make_shared<int>(0);
};

// The simple name of a type ("Korvel::Delvmar::StoneController" -> "StoneController").
std::string SimpleTypeName(const std::type_info& type);

// A pool of scene components living under one root object named "<Type>_pool".
template <class C>
class ComponentPool : public Pool<engine::Ref<C>> {
public:
    using Item = engine::Ref<C>;

    ComponentPool(int count, engine::GameObject* parent) : Pool<Item>(count) {
        auto* made = engine::GameObject::Create(SimpleTypeName(typeid(C)) + "_pool");
        if (parent != nullptr) made->SetParent(parent, false);
        made->SetLocalPosition({0, 0, 0});
        root = made;
    }
    ComponentPool(C* templ, int count, engine::GameObject* parent) : ComponentPool(count, parent) {
        Initialize(Item(templ), count);
    }

    void Initialize(Item templ, int count) override {
        C* original = templ.Get();
        if (original == nullptr || !root) return;
        engine::GameObject* object = original->GetGameObject();
        const bool wasActive = object->ActiveSelf();
        object->SetActive(false);
        Item copy = InactiveCopy(original);
        Pool<Item>::Initialize(copy, count);
        object->SetActive(wasActive);
    }
    void Dispose() override {
        if (this->Disposed()) return;
        if (auto* r = root.Get()) engine::Destroy(r);
        Pool<Item>::Dispose();
    }
    engine::GameObject* Root() const { return root.Get(); }

protected:
    Item CreateItem(const Item& from) override {
        C* original = from.Get();
        if (original == nullptr || !root) return Item();
        return InactiveCopy(original);
    }
    // A copy under root that never ran as active: made under an inactive holder (a copy's own
    // root is always active), then switched off and moved under root.
    Item InactiveCopy(const C* original) {
        if (!holder) {
            auto* made = engine::GameObject::Create("~~pool_holder", root.Get());
            made->SetActive(false);
            holder = made;
        }
        C* copy = engine::Instantiate(original, holder.Get());
        if (copy == nullptr) return Item();
        copy->GetGameObject()->SetActive(false);
        copy->GetGameObject()->SetParent(root.Get(), false);
        return Item(copy);
    }
    void DisableItem(const Item& item) override {
        C* c = item.Get();
        if (c == nullptr) return;
        if (root) c->GetGameObject()->SetParent(root.Get(), false);
        c->GetGameObject()->SetActive(false);
    }

    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> holder;
};

}  // namespace Korvel::Delvmar
