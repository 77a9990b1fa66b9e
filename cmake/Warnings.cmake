add_library(delvmar_warnings INTERFACE)
target_compile_options(delvmar_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
  -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(DELVMAR_WERROR)
  target_compile_options(delvmar_warnings INTERFACE -Werror)
endif()

if(DELVMAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
