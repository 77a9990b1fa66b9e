add_library(delvmar_warnings INTERFACE)
target_compile_options(delvmar_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
  -Wnon-virtual-dtor -Wno-missing-field-initializers)
# g++ 12 at -O2 reports overlapping copies inside libstdc++'s own string insert for every
# "text" + std::string temporary (a false positive fixed in g++ 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(delvmar_warnings INTERFACE -Wno-restrict)
endif()
if(DELVMAR_WERROR)
  target_compile_options(delvmar_warnings INTERFACE -Werror)
endif()

if(DELVMAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
