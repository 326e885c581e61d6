# Runs right after juceaide has written the embedded unit (see CMakeLists.txt).
# The generated getNamedResourceOriginalFilename hands its argument straight to
# strcmp, so a null name would crash the caller; like getNamedResource it must
# answer null. This adds that one check and stops the build if the generated code
# ever takes another form, so the guarantee is never lost silently.
#   cmake -DUNIT=<generated .cpp holding the lookup functions> -P GuardNullName.cmake
file(READ "${UNIT}" text)

set(unguarded "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set(guarded "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")

string(FIND "${text}" "${guarded}" already_guarded)
if(already_guarded EQUAL -1)
    string(FIND "${text}" "${unguarded}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${UNIT}: getNamedResourceOriginalFilename has an unknown form; "
                            "make sure it still returns null for a null name")
    endif()
    string(REPLACE "${unguarded}" "${guarded}" text "${text}")
    file(WRITE "${UNIT}" "${text}")
endif()
