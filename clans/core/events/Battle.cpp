/*
 * Keeps a clan battle in step with server JSON and its clans in ranking order. Battle::FromJson
 * checks the battle id, matches each incoming clan to a held entry, updates or creates it, then
 * sorts with SortByScore. Entries are shared objects, so a holder of one sees its new score after
 * an update.
 */
#include "clans/core/events/Battle.h"

#include <algorithm>

#include "clans/core/JsonRead.h"

namespace Clans {

BattleClanData::BattleClanData(const Json* json)
    : id(JsonRead::Text(json, idKey)), Score(JsonRead::Double(json, scoreKey)),
      UpdateTime(JsonRead::Long(json, updateTimeKey)) {}

bool BattleClanData::IsDataForThisClan(const Json* json) const {
    return JsonRead::Present(json) && JsonRead::Text(json, idKey) == id;
}

void BattleClanData::Synchronize(const Json* json) {
    if (!IsDataForThisClan(json)) return;
    const int64_t time = JsonRead::Long(json, updateTimeKey);
    // An equal time passes: with 100 held, an update at 99 is ignored, and one at 100 or 101
    // replaces the score.
    if (time < UpdateTime) return;  // an older update never overwrites a newer one
    UpdateTime = time;
    Score = JsonRead::Double(json, scoreKey);
}

Battle::Battle() : clansDataImmutable(clansData) {}

Battle::Battle(const Json* data) : Battle() {
    // The id must be set before FromJson, which rejects data whose id differs from the held one.
    id = JsonRead::Long(data, idKey);
    FromJson(data);
}

bool Battle::FromJson(const Json* json) {
    if (!JsonRead::Present(json) || JsonRead::Long(json, idKey) != id) return false;
    StartDate = JsonRead::Long(json, startDateKey);
    EndDate = JsonRead::Long(json, endDateKey);
    std::vector<ClanEntry> previous;
    // The swap empties the list but keeps the same vector member, from which the read-only list
    // was constructed. Entries not claimed below leave the battle with the local copy.
    previous.swap(clansData);
    JsonRead::ForEachElement(JsonRead::At(json, clansDataKey), [&](const Json& element) {
        if (element.is_null()) return;
        auto it = std::find_if(previous.begin(), previous.end(),
                               [&](const ClanEntry& entry) { return entry && entry->IsDataForThisClan(&element); });
        if (it == previous.end()) {
            clansData.push_back(std::make_shared<BattleClanData>(&element));
            return;
        }
        (*it)->Synchronize(&element);
        clansData.push_back(*it);
        // Each held entry can be claimed once, so the same object cannot appear twice in the
        // ranking.
        previous.erase(it);
    });
    std::stable_sort(clansData.begin(), clansData.end(),
                     [](const ClanEntry& x, const ClanEntry& y) { return SortByScore(x.get(), y.get()) < 0; });
    return true;
}

uint64_t Battle::IdHash(const std::string& text) {
    uint64_t hash = 14695981039346656037ULL;
    // Unsigned bytes keep characters above 127 from being sign-extended, and the multiplication
    // wraps at 64 bits by the rules of unsigned arithmetic.
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// At equal scores of 50, an update time of 10 ranks before 20. Different ids with the same hash
// return 0, and the stable sort then keeps their incoming order.
int Battle::SortByScore(const BattleClanData* x, const BattleClanData* y) {
    if (x == y) return 0;
    if (x == nullptr) return 1;
    if (y == nullptr) return -1;
    if (x->Score != y->Score) return x->Score > y->Score ? -1 : 1;
    if (x->UpdateTime != y->UpdateTime) return x->UpdateTime < y->UpdateTime ? -1 : 1;
    if (x->id == y->id) return 0;
    if (x->id.empty()) return 1;
    if (y->id.empty()) return -1;
    const uint64_t hx = IdHash(x->id), hy = IdHash(y->id);
    return hx < hy ? -1 : (hx > hy ? 1 : 0);
}

}  // namespace Clans
