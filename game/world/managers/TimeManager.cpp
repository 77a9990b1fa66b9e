/*
 * Keeps a global pointer to the latest manager to awake, alongside the base factory's own setup
 * and teardown.
 */
#include "game/world/managers/TimeManager.h"

namespace Korvel::Delvmar {

namespace {

TimeManager* g_instance = nullptr;

}  // namespace

TimeManager* TimeManager::instance() {
    return g_instance;
}

void TimeManager::Awake() {
    TemplateTimerFactory::Awake();
    g_instance = this;
}

void TimeManager::OnDestroy() {
    // A newer manager may already have taken over, and destroying the older one must not clear it.
    if (g_instance == this) g_instance = nullptr;
    TemplateTimerFactory::OnDestroy();
}

}  // namespace Korvel::Delvmar
