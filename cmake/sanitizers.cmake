# Address, leak and undefined-behaviour sanitizers for every target of the native build. The asan
# preset loads this file right after project() through CMAKE_PROJECT_INCLUDE, so it applies to the
# whole tree without the build files knowing; gcc and clang take the same flags.
if(MSVC)
  message(FATAL_ERROR "cmake/sanitizers.cmake is for gcc or clang (the asan preset)")
endif()
# No recovery from undefined behaviour: a report fails the test instead of scrolling past. The frame
# pointers keep LeakSanitizer's fast unwinder honest through our frames.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
