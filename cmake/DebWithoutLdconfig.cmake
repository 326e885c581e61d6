# Run by CPack after it has written the Debian package (CPACK_POST_BUILD_SCRIPTS).
#
# CPack's DEB generator adds postinst and postrm scripts that call ldconfig whenever a
# shared object lies in /usr/lib or a folder directly below it, as the CLAP edition's
# /usr/lib/clap/Halcyra.clap does. A plug-in is no library of the dynamic loader's:
# ldconfig has nothing to do for it, and Debian wants no such calls in maintainer
# scripts (lintian: maintscript-calls-ldconfig). The package is written again without
# those two scripts, its files, control fields and compression unchanged. Any other maintainer
# script stops the build, so nothing the project adds is ever dropped here.
cmake_minimum_required(VERSION 3.22)

find_program(_dpkg_deb dpkg-deb REQUIRED)
set(_postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(_postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT _deb MATCHES "\\.deb$")
        continue()
    endif()
    set(_tree "${_deb}.tree")
    file(REMOVE_RECURSE "${_tree}")
    execute_process(COMMAND "${_dpkg_deb}" -R "${_deb}" "${_tree}" RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -R ${_deb} failed")
    endif()
    file(GLOB _scripts RELATIVE "${_tree}/DEBIAN" "${_tree}/DEBIAN/*")
    list(REMOVE_ITEM _scripts control md5sums)
    foreach(_script IN LISTS _scripts)
        file(READ "${_tree}/DEBIAN/${_script}" _text)
        if(NOT (_script STREQUAL "postinst" AND _text STREQUAL _postinst)
           AND NOT (_script STREQUAL "postrm" AND _text STREQUAL _postrm))
            message(FATAL_ERROR "${_deb} holds a maintainer script ${_script} other than CPack's ldconfig call:\n${_text}")
        endif()
        file(REMOVE "${_tree}/DEBIAN/${_script}")
    endforeach()
    # Compressed as CPack compressed it (CPACK_DEBIAN_COMPRESSION_TYPE, cmake/Packaging.cmake).
    execute_process(COMMAND "${_dpkg_deb}" --root-owner-group -Z${CPACK_DEBIAN_COMPRESSION_TYPE} -b "${_tree}" "${_deb}"
        RESULT_VARIABLE _result OUTPUT_QUIET)
    file(REMOVE_RECURSE "${_tree}")
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -b could not write ${_deb} again")
    endif()
endforeach()
