/*
 * Creates the consent alert around the given sign-in callback and returns it as an Alert.
 */
#include "framework/gdpr/ConsentAlert.h"

#include "framework/alerts/PromptAlertModels.h"

std::shared_ptr<Alert> MakeConsentAlert(Block<Block<>, FailBlock> signInPostback) {
    return std::make_shared<GDPRAlert>(std::move(signInPostback));
}
