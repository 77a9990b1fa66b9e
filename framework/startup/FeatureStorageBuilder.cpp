/*
 * Turns the settings and the external services into one ordered list of features and hands it to a
 * new FeatureStorage. Some features are made on every build, while others join only when their
 * settings section is there and passes its check. Several features share the same app-events
 * pointer, and each takes just the services it works with.
 */
#include "framework/startup/FeatureStorageBuilder.h"

#include <utility>

#include "framework/ads/AdsFeature.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/analytics/AnalyticsFeature.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/clans/ClansFeature.h"
#include "framework/core/DOZA.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/crosspromo/DUZivarOzazeve.h"
#include "framework/dropitems/DropItemSystemFeature.h"
#include "framework/gdpr/GDPRFeature.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/localnotifications/LocalNotificationFeature.h"
#include "framework/notifications/NotificationViews.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/rate/RateFeature.h"
#include "framework/referals/ReferalsFeature.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/AppUpdateFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/GameServerFeature.h"
#include "framework/services/OVRAFeature.h"
#include "framework/services/OVRAFilesFeature.h"
#include "framework/services/PlayServiceFeature.h"
#include "framework/vibration/VibrationFeature.h"

// Only services_ is held by value. The config pointer and the app-events reference are borrowed,
// so both must outlive the builder.
FeatureStorageBuilder::FeatureStorageBuilder(const GCConfig* config, IAppEvents& appEvents, ExternalServices services)
    : config_(config), appEvents_(appEvents), services_(std::move(services)) {}

std::unique_ptr<FeatureStorage> FeatureStorageBuilder::Build() const {
    // The null check comes before anything is made, so a failed call leaves no half-built features
    // behind.
    if (config_ == nullptr) throw NoGameCoreConfigException();
    const GCConfig& c = *config_;
    IAppEvents* events = &appEvents_;
    std::vector<std::unique_ptr<Feature>> f;
    // The check must stay ahead of the dereference, because the section may be absent.
    if (IsPresentAndEnabled(c.analytics)) f.push_back(std::make_unique<AnalyticsFeature>(*c.analytics, events));
    f.push_back(std::make_unique<LocalizationFeature>(c.Localization()));
    f.push_back(std::make_unique<PlayServiceFeature>(services_.playServices));
    f.push_back(std::make_unique<AlertsFeature>(c.Alerts()));
    f.push_back(std::make_unique<NotificationsFeature>());
    f.push_back(std::make_unique<BackPressFeature>());
    if (IsPresentAndEnabled(c.chronometer)) {
        f.push_back(std::make_unique<ChronometerFeature>(*c.chronometer, events, services_.clock));
    }
    // This feature and the files feature below get the same ovra service but have separate
    // sections, so either can be in the list without the other.
    if (IsPresentAndEnabled(c.ovra)) f.push_back(std::make_unique<OVRAFeature>(*c.ovra, services_.ovra));
    if (IsPresentAndEnabled(c.ovraFiles)) {
        f.push_back(std::make_unique<OVRAFilesFeature>(*c.ovraFiles, services_.ovra, services_.textAssets));
    }
    f.push_back(std::make_unique<CoreDefaultsFeature>(c.CoreDefaults(), events, services_.appVersion));
    f.push_back(std::make_unique<GDPRFeature>(c.Gdpr()));
    // The section decides only whether the feature exists; none of its values are passed on.
    if (IsPresentAndEnabled(c.appUpdate)) f.push_back(std::make_unique<AppUpdateFeature>());
    f.push_back(std::make_unique<RateFeature>(c.Rate()));
    if (IsPresentAndEnabled(c.ads)) f.push_back(std::make_unique<AdsFeature>(events, *c.ads));
    if (IsPresentAndEnabled(c.referals)) f.push_back(std::make_unique<ReferalsFeature>(*c.referals, services_.referals));
    if (IsPresentAndEnabled(c.gameServer)) {
        f.push_back(std::make_unique<GameServerFeature>(*c.gameServer, services_.gameServer));
    }
    // Presence alone is enough here, with no enabled check as for the other optional sections.
    if (c.korvelGames) {
        f.push_back(std::make_unique<DUZivarOzazeve>(c.korvelGames->DataUrl(), c.korvelGames->TimeoutLoadIcon()));
    }
    if (IsPresentAndEnabled(c.dropItemSystem)) f.push_back(std::make_unique<DropItemSystemFeature>(*c.dropItemSystem));
    if (IsPresentAndEnabled(c.clans)) f.push_back(std::make_unique<ClansFeature>(*c.clans, services_.clans));
    // Positions shift with the settings, so look a feature up by type and not by index: with all
    // optional sections off this is the ninth entry of ten, with all on the twentieth of
    // twenty-two.
    f.push_back(std::make_unique<SaveFeature>(events, c.Save()));
    f.push_back(std::make_unique<VibrationFeature>());
    if (IsPresentAndEnabled(c.localNotifications)) {
        f.push_back(std::make_unique<LocalNotificationFeature>(*c.localNotifications, events));
    }
    return std::make_unique<FeatureStorage>(std::move(f));
}
