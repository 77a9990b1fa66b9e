/*
 * Keeps loaded objects alive through a shared list and releases them on request. The release is
 * queued on the main scheduler, so references dropped before that pump still count.
 */
#include "platform/bundles/Memory.h"

#include <algorithm>
#include <vector>

#include "platform/bundles/Scheduler.h"

namespace bundles {

namespace {

std::vector<std::shared_ptr<Object>>& Resident() {
    static std::vector<std::shared_ptr<Object>> resident;
    return resident;
}

size_t started = 0;

class ReleaseOperation : public AsyncOperation {
public:
    void Run() {
        auto& resident = Resident();
        // Dropping a sprite can leave its texture unreferenced: repeat until nothing changes.
        for (size_t before = resident.size() + 1; before != resident.size();) {
            // With a texture listed before its only sprite, the size goes 2, 1, 0, and a third
            // pass finds no change.
            before = resident.size();
            std::erase_if(resident, [](const std::shared_ptr<Object>& o) { return o.use_count() == 1; });
        }
        Finish();
    }
};

}  // namespace

// Add an object once only: a second entry holds use_count() at 2, so neither would be released.
void KeepResident(std::shared_ptr<Object> object) {
    if (object) Resident().push_back(std::move(object));
}

size_t ResidentCount() { return Resident().size(); }

std::shared_ptr<AsyncOperation> UnloadUnusedAssets() {
    ++started;
    auto operation = std::make_shared<ReleaseOperation>();
    Scheduler::Main().Add([operation] {
        operation->Run();
        return true;
    });
    return operation;
}

size_t UnloadUnusedAssetsStarted() { return started; }

}  // namespace bundles
