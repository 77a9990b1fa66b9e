#include <memory>

#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"

namespace net {

void InstallFramePump() {
    // The hook owns a token; when its engine is destroyed the hook goes and the token expires,
    // so a later engine (even at the same address) gets its own hook.
    static std::weak_ptr<int> installed;
    if (!installed.expired() || !engine::Engine::HasCurrent()) return;
    auto token = std::make_shared<int>(0);
    installed = token;
    engine::Engine::Current().AddFrameHook(engine::FramePhase::Network,
                                           [token] { HttpClient::Main().Pump(); });
}

}  // namespace net
