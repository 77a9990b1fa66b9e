// A downloaded picture shown whole on the UI (a game's icon): its size comes from the header only.
// The size is both known and within the drawable range, or unknown; the bytes stay as they came;
// an image showing it sizes itself to it and never to a side beyond that range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/pictures/Png.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ui::TexturePtr texture = ui::Texture::FromBytes("icon", bytes);
    const bool known = texture->width > 0 && texture->height > 0;
    if (!known && (texture->width != 0 || texture->height != 0)) std::abort();
    if (texture->width > pictures::kMaxSide || texture->height > pictures::kMaxSide) std::abort();
    if (!texture->bytes || *texture->bytes != bytes) std::abort();

    static engine::Engine engine;
    static ui::RectTransform* rect = ui::CreateRect("icon", static_cast<engine::GameObject*>(nullptr), {10, 10});
    static ui::TextureImage* image = rect->GetGameObject()->AddComponent<ui::TextureImage>();
    rect->SetSizeDelta({10, 10});
    image->SetTexture(texture);
    image->SetNativeSize();
    const float expectedWidth = known ? static_cast<float>(texture->width) : 10.0f;
    if (rect->SizeDelta().x != expectedWidth) std::abort();
    if ((image->GetSprite()->picture != nullptr) != known) std::abort();
    return 0;
}
