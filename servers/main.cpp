/*
 * Prints the usage if help is asked for anywhere among the arguments; otherwise parses them and
 * serves, with exit code 2 for bad options.
 */
#include <iostream>

#include "servers/Server.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << servers::kUsage;
            return 0;
        }
    std::string error;
    const auto options = servers::ParseOptions(args, error);
    if (!options) {
        std::cerr << "delvmar_servers: " << error << "\n" << servers::kUsage;
        return 2;
    }
    return servers::Serve(*options);
}
