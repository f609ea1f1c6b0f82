# Installs the animation library with the platform parts it stands on, as the CMake package
# BricklandsLibrary: find_package(BricklandsLibrary) then link bricklands::library.
include(CMakePackageConfigHelpers)

set(BRICKLANDS_LIBRARY_TARGETS library platform_ui platform_input platform_scene platform_core)
set(BRICKLANDS_LIBRARY_HEADER_DIRS platform/core platform/scene platform/ui platform/input library)

install(TARGETS ${BRICKLANDS_LIBRARY_TARGETS} EXPORT BricklandsLibraryTargets
  ARCHIVE DESTINATION lib)
# Public headers only: an internal header (*_internal.h) serves its own folder and is never
# installed.
foreach(dir IN LISTS BRICKLANDS_LIBRARY_HEADER_DIRS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION include/bricklands/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "*_internal.h" EXCLUDE)
endforeach()
install(EXPORT BricklandsLibraryTargets NAMESPACE bricklands::
  DESTINATION lib/cmake/BricklandsLibrary)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/BricklandsLibraryConfig.cmake
  "include(CMakeFindDependencyMacro)\n"
  "find_dependency(nlohmann_json 3.11 CONFIG)\n"
  "include(\${CMAKE_CURRENT_LIST_DIR}/BricklandsLibraryTargets.cmake)\n")
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/BricklandsLibraryConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/BricklandsLibraryConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/BricklandsLibraryConfigVersion.cmake
  DESTINATION lib/cmake/BricklandsLibrary)
