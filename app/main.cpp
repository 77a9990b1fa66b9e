#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/AppRun.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = app::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "delvmar: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    return app::RunApp(*options, app::AppStartUp());
}
