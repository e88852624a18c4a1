# The graphics back ends as the build knows them: their command-line tokens in the order of
# kBackendTable (platform/backend_table.h), and which of them exist on Windows alone. From a token the
# build takes everything else: the folder platform/<token>/ with its library spritebench_<token> and
# its selection object spritebench_<token>_selection, the entry point apps/spritebench_<token>.cpp,
# the program spritebench-<token> and its Windows zip. tests/platform checks these lists against the
# table.
set(SPRITEBENCH_BACKENDS gl d3d9 vulkan d3d11 d3d12)
set(SPRITEBENCH_WINDOWS_ONLY_BACKENDS d3d9 d3d11 d3d12)

# The back ends of this build: all of them on Windows, the others elsewhere.
set(SPRITEBENCH_BUILD_BACKENDS ${SPRITEBENCH_BACKENDS})
if(NOT WIN32)
  list(REMOVE_ITEM SPRITEBENCH_BUILD_BACKENDS ${SPRITEBENCH_WINDOWS_ONLY_BACKENDS})
endif()
