#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The JSON of a configuration file read through the files feature; null when the feature is
// absent (warned once under the caller's tag) or the text is not JSON.
nlohmann::ordered_json ReadConfigJson(const std::string& callerTag, const std::string& fileName);
