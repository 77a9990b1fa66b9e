#pragma once

#include <string>

namespace engine {

// Facts about the device.
struct Device {
    // 32 lower-case hex digits, made once and kept in the data folder ("device_id"), so it is
    // stable per data folder. A setter exists for tests and for a platform that knows its own.
    static std::string UniqueIdentifier();
    static void SetUniqueIdentifier(std::string id);
    static std::string Model();  // "Linux" unless set
    static void SetModel(std::string model);
    static std::string OperatingSystem();  // "Linux" unless set
    static void SetOperatingSystem(std::string os);
};

}  // namespace engine
