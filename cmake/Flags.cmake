# Warnings and sanitizer flags, applied to every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# GCC 12 reports impossible overlaps inside std::string's own appends at -O2
# (a known false positive of its -Wrestrict); nothing of ours is concerned.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

if(ROWDROP_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ROWDROP_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(ROWDROP_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ROWDROP_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()
