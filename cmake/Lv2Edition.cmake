# The LV2 edition: the same shared code as the VST3 edition, wrapped by JUCE's LV2
# client in Halcyra_LV2. Included after juce_add_plugin.

# Debian's JUCE 7.0.5 checks for JucePlugin_LV2URI before it reads the generated
# JuceLV2Defines.h, and without a definition falls back to the plug-in name: the
# description then names the relative URI <Halcyra>, which hosts resolve to a path
# inside the bundle. Defining it on the target makes every unit see the absolute URI.
target_compile_definitions(Halcyra PUBLIC JucePlugin_LV2URI="${HALCYRA_LV2_URI}")

# JUCE's post-build step has just run the plug-in once (juce_lv2_helper) to write
# manifest.ttl, dsp.ttl and ui.ttl next to the library. Its description writer gives
# discrete parameters their range in plain units but their scale points in normalised
# units; this step rewrites the scale points in plain units. POST_BUILD commands run
# in the order they are added, so this one follows JUCE's.
add_custom_command(TARGET Halcyra_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-DDSP_TTL=$<TARGET_FILE_DIR:Halcyra_LV2>/dsp.ttl"
        -P "${CMAKE_CURRENT_LIST_DIR}/Lv2Description.cmake"
    VERBATIM)

# The LV2 wrapper's state restore, mended in the build (see that file).
include("${CMAKE_CURRENT_LIST_DIR}/Lv2Client.cmake")
