/*
 * Builds, updates and compares icons that are shared by pointer. UpdateIcon parses the text, then
 * lets the held icon take the node in place if it can, and otherwise has Build make a new one. One
 * shared default icon stands for empty texts, and both SetId and Update refuse to change it,
 * because a change would show in every holder.
 */
#include "clans/core/model/Icon.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

using JsonRead::Present;

bool Icon::Update(const Json* node) {
    if (!Present(node)) return false;
    return JsonRead::Int(node, typeKey) == static_cast<int>(Type());
}

bool Icon::Equals(const Icon* other) const { return other != nullptr && other->Type() == Type(); }

Icon::Json Icon::ToJson() const {
    Json json = Json::object();
    // The kind is written first and FillJson then adds the kind's own members to the same object.
    json[typeKey] = static_cast<int>(Type());
    FillJson(json);
    return json;
}

std::shared_ptr<Icon> Icon::Build(const Json* node) {
    auto icon = std::make_shared<PredefinedIcon>();
    if (!Present(node)) return icon;
    if (JsonRead::Int(node, typeKey) == static_cast<int>(IconType::PredefinedIcon)) icon->Update(node);
    return icon;
}

std::shared_ptr<Icon> Icon::UpdateIcon(const std::shared_ptr<Icon>& icon, const std::optional<std::string>& iconText) {
    if (!iconText || iconText->empty()) return PredefinedIcon::DefaultIcon();
    // Other players' records: a text that is not JSON counts as empty.
    const Json node = JSONNodeExtension::Parse(*iconText);
    if (node.is_discarded()) return PredefinedIcon::DefaultIcon();
    return UpdateIcon(icon, &node);
}

std::shared_ptr<Icon> Icon::UpdateIcon(const std::shared_ptr<Icon>& icon, const Json* node) {
    if (!Present(node)) return PredefinedIcon::DefaultIcon();
    // Updating in place keeps the pointer, so other holders of this icon see the new id too. A
    // holder of the shared default gets a new icon instead.
    if (icon && icon != PredefinedIcon::DefaultIcon() && icon->Update(node)) return icon;
    return Build(node);
}

std::shared_ptr<Icon> Icon::CreateDefaultIcon() { return std::make_shared<PredefinedIcon>(); }

bool Icon::Equals(const Icon* a, const Icon* b) {
    if (a == b) return true;
    // Only a needs this test before the call; a null b is turned down by the virtual Equals.
    if (a == nullptr) return false;
    return a->Equals(b);
}

const std::shared_ptr<PredefinedIcon>& PredefinedIcon::DefaultIcon() {
    // Plain new is used because make_shared cannot reach the private constructor. The static is
    // created once, on first use.
    static const std::shared_ptr<PredefinedIcon> shared(new PredefinedIcon(SharedDefault{}));
    return shared;
}

void PredefinedIcon::SetId(int value) {
    if (value < 0 || this == DefaultIcon().get()) return;
    id = value;
}

bool PredefinedIcon::Update(const Json* node) {
    // The base checks presence and kind before the id is touched, so a refused node leaves the
    // icon as it was.
    if (!Icon::Update(node) || this == DefaultIcon().get()) return false;
    id = JsonRead::Int(node, idKey);
    return true;
}

bool PredefinedIcon::Equals(const Icon* other) const {
    if (!Icon::Equals(other)) return false;
    const auto* predefined = dynamic_cast<const PredefinedIcon*>(other);
    return predefined != nullptr && predefined->id == id;
}

}  // namespace Clans
