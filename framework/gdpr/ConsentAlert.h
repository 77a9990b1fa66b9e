#pragma once

#include <memory>

#include "foundation/core/Delegates.h"

class Alert;

// The consent alert of the alerts module, whose sign-up button runs signInPostback.
std::shared_ptr<Alert> MakeConsentAlert(Block<Block<>, FailBlock> signInPostback);
