#pragma once

#include <string>

// Opens the app's page in the store. Kept in its own file: the core defaults and the intents each
// declare a type named RateData, so no file may see both; and the intents' one is never built
// here, because its inline members would clash with the core defaults' one in a linked program.
bool OpenRateStorePage(const std::string& appId);
