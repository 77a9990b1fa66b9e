#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bundles {

// Something loaded from a bundle. Unloading a bundle together with its objects marks them
// destroyed; holders test `IsDestroyed()` the way engine objects compare to null.
class Object {
public:
    explicit Object(std::string name) : name_(std::move(name)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    bool IsDestroyed() const { return destroyed_; }
    void MarkDestroyed() { destroyed_ = true; }

private:
    std::string name_;
    bool destroyed_ = false;
};

class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string text) : Object(std::move(name)), text_(std::move(text)) {}
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The picture of a sprite sheet: its size and, when the bundle has one, the encoded picture (PNG),
// which only a presenter decodes.
class Texture : public Object {
public:
    Texture(std::string name, int width, int height, std::shared_ptr<const std::string> encoded = nullptr)
        : Object(std::move(name)), width_(width), height_(height), encoded_(std::move(encoded)) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::shared_ptr<const std::string>& EncodedPicture() const { return encoded_; }

private:
    int width_;
    int height_;
    std::shared_ptr<const std::string> encoded_;
};

struct SpriteRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SpriteRect&) const = default;
};

// Widths of the edges of a nine-slice sprite, in pixels.
struct SpriteBorder {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    bool operator==(const SpriteBorder&) const = default;
};

// A named rectangle of a texture (pixels from the picture's top-left corner).
class Sprite : public Object {
public:
    Sprite(std::string name, SpriteRect rect, std::shared_ptr<const Texture> texture, SpriteBorder border = {})
        : Object(std::move(name)), rect_(rect), texture_(std::move(texture)), border_(border) {}
    const SpriteRect& Rect() const { return rect_; }
    const std::shared_ptr<const Texture>& GetTexture() const { return texture_; }
    const SpriteBorder& Border() const { return border_; }

private:
    SpriteRect rect_;
    std::shared_ptr<const Texture> texture_;
    SpriteBorder border_;
};

// Something a routine waits on until it is done.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return done_; }
    float Progress() const { return progress_; }

protected:
    void SetProgress(float progress) { progress_ = progress; }
    void Finish() {
        done_ = true;
        progress_ = 1.0f;
    }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

// Load of one asset (and, when asked, its sub-assets) from a bundle.
class AssetRequest : public AsyncOperation {
public:
    // The main asset, null when nothing was loaded.
    const std::shared_ptr<Object>& Asset() const { return asset_; }
    // The main asset followed by its sub-assets (the sprites of a sheet).
    const std::vector<std::shared_ptr<Object>>& AllAssets() const { return all_; }

private:
    friend class AssetBundle;
    std::shared_ptr<Object> asset_;
    std::vector<std::shared_ptr<Object>> all_;
    bool withSubAssets_ = false;
    std::string name_;
};

}  // namespace bundles
