#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Clans {

enum class IconType : int { PredefinedIcon = 0, CustomIcon = 1 };

// A clan or player icon: JSON {"t": kind, "id": ...}. Icons are shared and changed in place.
class Icon {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* typeKey = "t";

    virtual ~Icon() = default;

    virtual IconType Type() const = 0;
    // False for an absent node or one of another kind; the base changes nothing.
    virtual bool Update(const Json* node);
    virtual std::shared_ptr<Icon> Clone() const = 0;
    virtual void FillJson(Json& json) const = 0;
    // Same kind; the kinds add their own members.
    virtual bool Equals(const Icon* other) const;
    virtual int GetHashCode() const { return static_cast<int>(Type()); }

    Json ToJson() const;

    // An absent node, or a kind other than predefined, gives a new predefined icon with id 0.
    static std::shared_ptr<Icon> Build(const Json* node);
    static std::shared_ptr<Icon> Build(const Json& node) { return Build(&node); }
    // Empty, absent or unparsable text gives the shared default icon (id -1); otherwise as below.
    static std::shared_ptr<Icon> UpdateIcon(const std::shared_ptr<Icon>& icon, const std::optional<std::string>& iconText);
    // An absent node gives the shared default icon; `icon` itself when it takes the node in place
    // (never the shared default icon); else a new icon built from the node.
    static std::shared_ptr<Icon> UpdateIcon(const std::shared_ptr<Icon>& icon, const Json* node);
    static std::shared_ptr<Icon> CreateDefaultIcon();
    // The same object (both absent too), else a.Equals(b).
    static bool Equals(const Icon* a, const Icon* b);
    static bool Equals(const std::shared_ptr<Icon>& a, const std::shared_ptr<Icon>& b) { return Equals(a.get(), b.get()); }
};

// An index into a set of predefined pictures.
class PredefinedIcon : public Icon {
public:
    static constexpr const char* idKey = "id";

    PredefinedIcon() = default;
    explicit PredefinedIcon(int iconId) : id(iconId) {}
    explicit PredefinedIcon(const Json* node) { Update(node); }
    explicit PredefinedIcon(const PredefinedIcon* prototype) : id(prototype != nullptr ? prototype->id : 0) {}

    // The one shared icon of empty icon texts (id -1); nothing changes it.
    static const std::shared_ptr<PredefinedIcon>& DefaultIcon();

    int Id() const { return id; }
    // Negative ids are ignored.
    void SetId(int value);

    IconType Type() const override { return IconType::PredefinedIcon; }
    bool Update(const Json* node) override;
    std::shared_ptr<Icon> Clone() const override { return std::make_shared<PredefinedIcon>(this); }
    void FillJson(Json& json) const override { json[idKey] = id; }
    bool Equals(const Icon* other) const override;
    int GetHashCode() const override {
        // Wraps like the 32-bit sum it is.
        return static_cast<int>(245u + 7u * static_cast<unsigned>(id) + static_cast<unsigned>(Type()));
    }

private:
    struct SharedDefault {};
    PredefinedIcon(SharedDefault) : id(-1) {}
    int id = 0;
};

}  // namespace Clans
