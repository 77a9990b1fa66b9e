/*
 * Turns the command line into options, builds the framework from them and runs the application,
 * mapping each way out to an exit status.
 */
#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/AppRun.h"
#include "app/FrameworkApp.h"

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
    auto framework = app::MakeFrameworkApp(*options, error);
    if (!framework) {
        std::fprintf(stderr, "delvmar: %s\n", error.c_str());
        return 2;
    }
    const int code = app::RunApp(*options, framework->startUp);
    // A non-zero code from the run wins; the framework's own code counts only after a run that
    // returned 0.
    return code != 0 ? code : *framework->exitCode;
}
