#pragma once

#include <string>

// Opens the app's page in the store (the page NativeUtils::OpenRate opens); true when it opened.
bool OpenRateStorePage(const std::string& appId);
