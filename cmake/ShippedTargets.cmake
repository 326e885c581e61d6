# halcyra_shipped: every program and plug-in library that ships, found by the target
# property HALCYRA_SHIPPED (cmake/LinkTimeOptimisation.cmake) on executables, modules
# and shared libraries anywhere in the build. A new shipped target is part of it by
# carrying the property: `cmake --build build/arm64 --target halcyra_shipped` checks
# that each compiles and links for aarch64 (scripts/package.sh --arch arm64 builds
# them all anyway). The list is made once every folder has made its targets.

function(_halcyra_collect_shipped dir result)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    set(found "")
    foreach(target IN LISTS targets)
        get_target_property(shipped ${target} HALCYRA_SHIPPED)
        get_target_property(type ${target} TYPE)
        if(shipped AND type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _halcyra_collect_shipped("${subdir}" below)
        list(APPEND found ${below})
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(_halcyra_add_shipped_target)
    _halcyra_collect_shipped("${CMAKE_SOURCE_DIR}" shipped)
    add_custom_target(halcyra_shipped)
    add_dependencies(halcyra_shipped ${shipped})
    message(STATUS "Shipped binaries: ${shipped}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _halcyra_add_shipped_target)
