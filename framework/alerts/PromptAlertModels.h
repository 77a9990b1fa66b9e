#pragma once

#include "foundation/core/Delegates.h"
#include "framework/alerts/Alert.h"

// The rate prompt's star question.
class RateAlert : public Alert {
public:
    RateAlert(Block<int> onAppRated, Block<> onRatePostponed, bool showOverlay)
        : onAppRated(std::move(onAppRated)), onRatePostponed(std::move(onRatePostponed)), showOverlay(showOverlay) {}
    Block<int> onAppRated;  // the chosen number of stars, 1-based
    Block<> onRatePostponed;
    bool showOverlay;
};

// After a low rating: offers a support e-mail.
class BadRateAlert : public Alert {
public:
    explicit BadRateAlert(bool showOverlay) : showOverlay(showOverlay) {}
    bool showOverlay;
};

// Privacy consent: the postback runs the consent request and later calls exactly one of its two
// callbacks.
class GDPRAlert : public Alert {
public:
    explicit GDPRAlert(Block<Block<>, FailBlock> signInPostback) : signInPostback(std::move(signInPostback)) {}
    Block<Block<>, FailBlock> signInPostback;
};
