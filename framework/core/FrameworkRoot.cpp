/*
 * Passes the app's pause, resume and quit events to registered listeners in priority order, and
 * starts and watches the resource caches that start-up waits for. The lists hold plain pointers
 * they do not own, so a listener must be removed before it is destroyed. For the caches, LoadCache
 * starts the work and the state queries are then polled until all are ready or have failed.
 */
#include "framework/core/FrameworkRoot.h"

#include <algorithm>

namespace {

// Refuses null and duplicates, so a listener is called once per event and a refused add causes no
// new sort.
template <class T>
bool AddListener(std::vector<T*>& list, T* listener) {
    if (listener == nullptr || std::find(list.begin(), list.end(), listener) != list.end()) return false;
    list.push_back(listener);
    return true;
}

template <class T>
bool RemoveListener(std::vector<T*>& list, T* listener) {
    auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

template <class T>
void Order(std::vector<T*>& list) {
    // Stable, so listeners that compare equal keep their existing order.
    std::stable_sort(list.begin(), list.end(), AppEventPriorityComparer<T>());
}

}  // namespace

bool FrameworkRoot::AddAppResumeListener(IAppResumeListener* listener) {
    if (!AddListener(resumeListeners_, listener)) return false;
    // Sorting waits for the next NotifyResume. Sorting here could shift entries under a walk in
    // progress, so that one listener ran twice and another was missed.
    resumeListenersValid_ = false;
    return true;
}

bool FrameworkRoot::RemoveAppResumeListener(IAppResumeListener* listener) {
    return RemoveListener(resumeListeners_, listener);
}

bool FrameworkRoot::AddAppPauseListener(IAppPauseListener* listener) {
    if (!AddListener(pauseListeners_, listener)) return false;
    pauseListenersValid_ = false;
    return true;
}

bool FrameworkRoot::RemoveAppPauseListener(IAppPauseListener* listener) {
    return RemoveListener(pauseListeners_, listener);
}

bool FrameworkRoot::AddAppQuitListener(IAppQuitListener* listener) {
    if (!AddListener(quitListeners_, listener)) return false;
    // Sorted on every add, so NotifyQuit needs no flag.
    Order(quitListeners_);
    return true;
}

bool FrameworkRoot::RemoveAppQuitListener(IAppQuitListener* listener) { return RemoveListener(quitListeners_, listener); }

// The walks go by position over the live list: a listener added during a walk is called at its end.
void FrameworkRoot::NotifyPause() {
    if (!pauseListenersValid_) {
        Order(pauseListeners_);
        pauseListenersValid_ = true;
    }
    // Indexing with a fresh size check survives a listener being added from OnAppPaused, where
    // growth of the vector would invalidate iterators.
    for (size_t i = 0; i < pauseListeners_.size(); ++i) pauseListeners_[i]->OnAppPaused();
}

void FrameworkRoot::NotifyResume() {
    if (!resumeListenersValid_) {
        Order(resumeListeners_);
        resumeListenersValid_ = true;
    }
    for (size_t i = 0; i < resumeListeners_.size(); ++i) resumeListeners_[i]->OnAppResumed();
}

void FrameworkRoot::NotifyQuit() {
    for (size_t i = 0; i < quitListeners_.size(); ++i) {
        if (quitListeners_[i] != nullptr) quitListeners_[i]->OnAppQuit();
    }
}

void FrameworkRoot::LoadCache() {
    for (auto& cache : waitingCache_) {
        if (cache && !cache->Initialized()) cache->Initialize();
    }
}

bool FrameworkRoot::IsCacheReady() const {
    // Null entries count as ready, and with no caches at all the result is true, so start-up goes
    // straight on.
    return std::all_of(waitingCache_.begin(), waitingCache_.end(),
                       [](const auto& cache) { return !cache || cache->Initialized(); });
}

bool FrameworkRoot::IsAllCacheProcessed() const {
    // One cache initialised and one failed gives true here but false from IsCacheReady; that
    // difference is how a finished but failed load is told from a running one.
    return std::all_of(waitingCache_.begin(), waitingCache_.end(),
                       [](const auto& cache) { return !cache || cache->Initialized() || cache->Failed(); });
}

bool FrameworkRoot::IsHasErrors() const {
    return std::any_of(waitingCache_.begin(), waitingCache_.end(),
                       [](const auto& cache) { return cache && cache->Failed(); });
}

std::string FrameworkRoot::TakeErrors() const {
    std::string errors;
    for (const auto& cache : waitingCache_) {
        // Joins the messages in list order, each followed by a newline. Nothing is cleared here,
        // and the result is empty when no cache has failed.
        if (cache && cache->Failed()) errors += cache->ErrorMessage() + "\n";
    }
    return errors;
}
