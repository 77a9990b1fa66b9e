#pragma once

#include <string>

#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorage.h"

class ChronometerFeature;
class GameServerFeature;
class ClansFeature;
class OVRAFeature;
class AnalyticsFeature;
class OVRAFilesFeature;
class AlertsFeature;
class NotificationsFeature;
class LocalizationFeature;
class BackPressFeature;
class CoreDefaultsFeature;
class VibrationFeature;
class LocalNotificationFeature;

// Typed lookups on a registry (null registry or absent feature: null). Include the feature's own
// header where you call one; the lookup is compiled there.
struct FeatureStorageUtils {
    template <class S = FeatureStorage> static ChronometerFeature* Chronometer(const S* s) { return Find<ChronometerFeature>(s); }
    template <class S = FeatureStorage> static GameServerFeature* GameServer(const S* s) { return Find<GameServerFeature>(s); }
    template <class S = FeatureStorage> static ClansFeature* Clans(const S* s) { return Find<ClansFeature>(s); }
    template <class S = FeatureStorage> static OVRAFeature* OVRA(const S* s) { return Find<OVRAFeature>(s); }
    template <class S = FeatureStorage> static AnalyticsFeature* Analytics(const S* s) { return Find<AnalyticsFeature>(s); }
    template <class S = FeatureStorage> static OVRAFilesFeature* OVRAFiles(const S* s) { return Find<OVRAFilesFeature>(s); }
    template <class S = FeatureStorage> static AlertsFeature* Alerts(const S* s) { return Find<AlertsFeature>(s); }
    template <class S = FeatureStorage> static NotificationsFeature* Notifications(const S* s) { return Find<NotificationsFeature>(s); }
    template <class S = FeatureStorage> static LocalizationFeature* Localization(const S* s) { return Find<LocalizationFeature>(s); }
    template <class S = FeatureStorage> static BackPressFeature* BackPress(const S* s) { return Find<BackPressFeature>(s); }
    template <class S = FeatureStorage> static CoreDefaultsFeature* CoreDefaults(const S* s) { return Find<CoreDefaultsFeature>(s); }
    template <class S = FeatureStorage> static VibrationFeature* Vibration(const S* s) { return Find<VibrationFeature>(s); }
    template <class S = FeatureStorage> static LocalNotificationFeature* LocalNotification(const S* s) { return Find<LocalNotificationFeature>(s); }

    // The process registry's feature T; null without a framework instance. Does not log.
    template <class T>
    static T* Get() {
        return DOZA::IsInternalInitiated() ? DOZA::Features()->GetFeature<T>() : nullptr;
    }

    // For callers that go on without an optional feature: writes "{feature} is absent; {what}"
    // under the caller's tag, once per caller and feature for the process.
    static void WarnAbsentOnce(const std::string& callerTag, const std::string& featureName, const std::string& what);

private:
    template <class T, class S>
    static T* Find(const S* storage) {
        return storage == nullptr ? nullptr : storage->template GetFeature<T>();
    }
};
