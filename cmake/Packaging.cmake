# The Debian package: install() rules for the two bundles, the CLAP edition's library,
# the standalone program with its desktop entry, icon and manual page, the factory
# .vstpreset files and the documentation with the PipeWire example, and
# CPack's DEB generator (scripts/package.sh runs it on a Release build). Included
# before the plug-in's targets exist, so the path mapping below reaches every target;
# the install rules name those targets and are added once the top-level list is done.

# Release binaries are what ships: any __FILE__ string (an assertion or leak-detector
# message) names a source as the project, the build folder or JUCE's module tree see
# it, never the absolute path of the machine that built it. Object code is unchanged;
# the sanitizer builds keep absolute paths for their symbolizer.
foreach(_halcyra_prefix
        "${CMAKE_SOURCE_DIR}/="
        "${JUCE_MODULES_DIR}/=juce/modules/"
        "${CMAKE_BINARY_DIR}/=")
    # The build folder usually sits inside the source folder: GCC and clang take the
    # last matching map, so the more specific one comes later.
    add_compile_options("$<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${_halcyra_prefix}>")
endforeach()

set(HALCYRA_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")

# Debian wants the changelog and manual pages compressed, at maximum compression and
# without a time stamp in the gzip header (gzip -n), so the same sources give the same
# package. Done at configure time, again whenever the file changes.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging")
function(_halcyra_gzip_packaging_file name)
    execute_process(COMMAND gzip -9nc "${HALCYRA_PACKAGING_DIR}/${name}"
        OUTPUT_FILE "${CMAKE_BINARY_DIR}/packaging/${name}.gz"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${HALCYRA_PACKAGING_DIR}/${name}")
    endif()
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HALCYRA_PACKAGING_DIR}/${name}")
endfunction()
_halcyra_gzip_packaging_file(changelog)
# The standalone program's manual page.
_halcyra_gzip_packaging_file(halcyra.1)
set(_halcyra_changelog_gz "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
set(_halcyra_manual_gz "${CMAKE_BINARY_DIR}/packaging/halcyra.1.gz")

macro(halcyra_add_package_rules)
    get_target_property(_halcyra_product Halcyra JUCE_PRODUCT_NAME)
    get_target_property(_halcyra_company Halcyra JUCE_COMPANY_NAME)
    set(_halcyra_vst3 "lib/vst3/${_halcyra_product}.vst3")
    # Hosts look for a VST3 plug-in's presets in share/vst3/presets/<vendor>/<name>.
    set(_halcyra_vst3_presets "share/vst3/presets/${_halcyra_company}/${_halcyra_product}")
    set(_halcyra_lv2 "lib/lv2/${_halcyra_product}.lv2")
    # A CLAP plug-in on Linux is one file, in lib/clap.
    set(_halcyra_clap "lib/clap")
    set(_halcyra_doc "share/doc/halcyra")
    # Plug-in libraries are loaded, never run: 0644, as Debian installs shared objects.
    set(_halcyra_library_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

    # install(TARGETS) rather than a copy of the folders: it strips the libraries when
    # CPack asks for it (CPACK_STRIP_FILES) and drops any build-tree RPATH.
    install(TARGETS Halcyra_VST3
        LIBRARY DESTINATION "${_halcyra_vst3}/Contents/${JUCE_TARGET_ARCHITECTURE}-linux"
        PERMISSIONS ${_halcyra_library_mode})
    install(TARGETS Halcyra_LV2
        LIBRARY DESTINATION "${_halcyra_lv2}"
        PERMISSIONS ${_halcyra_library_mode})
    install(TARGETS Halcyra_CLAP
        LIBRARY DESTINATION "${_halcyra_clap}"
        PERMISSIONS ${_halcyra_library_mode})
    # The descriptions the build's description program wrote beside the LV2 library.
    install(DIRECTORY "$<TARGET_FILE_DIR:Halcyra_LV2>/"
        DESTINATION "${_halcyra_lv2}"
        FILES_MATCHING PATTERN "*.ttl")

    # The factory presets as .vstpreset files, written at build time (tools/vstpreset).
    install(DIRECTORY "${HALCYRA_VST3_PRESET_DIR}/"
        DESTINATION "${_halcyra_vst3_presets}"
        FILES_MATCHING PATTERN "*.vstpreset")

    # The standalone program, with what desktops (the entry and its icon) and man find
    # it by.
    install(TARGETS Halcyra_Standalone RUNTIME DESTINATION bin)
    install(FILES "${HALCYRA_PACKAGING_DIR}/halcyra.desktop" DESTINATION share/applications)
    install(FILES "${HALCYRA_PACKAGING_DIR}/halcyra.png" DESTINATION share/icons/hicolor/256x256/apps)
    install(FILES "${_halcyra_manual_gz}" DESTINATION share/man/man1)

    install(FILES "${HALCYRA_PACKAGING_DIR}/copyright" "${PROJECT_SOURCE_DIR}/README.md"
                  "${_halcyra_changelog_gz}"
        DESTINATION "${_halcyra_doc}")
    # The README links the documents in docs/ and shows its pictures by their relative
    # paths; beside it, the links work in the installed copy too.
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/"
        DESTINATION "${_halcyra_doc}/docs"
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
    # The PipeWire example, where docs/pipewire.md links it, as it is: a user copies it
    # into pipewire.conf.d, which reads no compressed file (it stays under the 4 KiB
    # above which Debian compresses documentation, so no packaging rule asks for that).
    install(FILES "${PROJECT_SOURCE_DIR}/examples/halcyra-filter-chain.conf"
        DESTINATION "${_halcyra_doc}/examples")

    set(CPACK_GENERATOR DEB)
    # Values reach CPack as written (the description quotes the control names).
    set(CPACK_VERBATIM_VARIABLES ON)
    set(CPACK_PACKAGE_NAME "${_halcyra_product}")
    set(CPACK_PACKAGE_VENDOR "Veltrax")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # xz, dpkg-deb's own default: the four programs each hold the same embedded
    # pictures (every edition is self-contained), which xz, whose window spans more than
    # one library, stores about once, where gzip's 32 kB window stores them four times.
    set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
    # A cross build's package is of the target's architecture (a native one's is the
    # machine's, as dpkg says).
    if(CMAKE_CROSSCOMPILING)
        if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
            set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
        else()
            message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
        endif()
    endif()
    set(CPACK_DEBIAN_PACKAGE_NAME halcyra)
    set(CPACK_DEBIAN_PACKAGE_SECTION sound)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Veltrax <packages@veltrax.example>")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.veltrax.example")
    # First line the synopsis, the rest the long description (CPack indents it).
    file(READ "${HALCYRA_PACKAGING_DIR}/description" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
    # Read at configure time: a changed text configures again, as the changelog does.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${HALCYRA_PACKAGING_DIR}/description")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    # Depends: what the libraries are linked with, as dpkg-shlibdeps finds it, plus the
    # two X11 libraries JUCE opens with dlopen when a host shows the editor: without
    # them the window cannot open. Recommends: the three more it opens when present
    # (mouse cursors, screen layout and scale), and fontconfig-config, whose fonts.conf
    # tells JUCE where the fonts for the window's text are and which brings a font.
    # Every desktop has them; a machine that only renders audio needs none of them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, fontconfig-config")

    # Without the ldconfig calls CPack adds for the CLAP library (see that file).
    set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebWithoutLdconfig.cmake")

    include(CPack)
endmacro()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL halcyra_add_package_rules)
