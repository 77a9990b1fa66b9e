# Outside libraries, all from Debian packages (scripts/packages.txt).
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)  # target PkgConfig::LIBZIP
find_package(Threads REQUIRED)
if(DELVMAR_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
