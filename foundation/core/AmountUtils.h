#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Large amounts written compactly with thousand-step suffixes ("1.5M").
class AmountUtils {
public:
    static const std::vector<std::string>& DefaultMultipliers();

    // Format "{0:pattern}{1}": argument 0 is the scaled amount, argument 1 the suffix.
    // Amounts below 1000 are written rounded to a whole number, without suffix.
    static std::string ToPrettyString(double amount, bool truncate = false, std::string_view format = "{0:0.##}{1}",
                                      bool useDefaultMultipliers = false);

    // Installs the custom suffix list from "|"-separated text; empty text changes nothing.
    static void SetupMultipliersFromString(std::string_view text);
    static const std::vector<std::string>& GetMultipliers(bool useDefault);

    // Drops the custom list (tests and restarts).
    static void ResetMultipliers();

private:
    static std::optional<std::vector<std::string>>& Custom();
};
