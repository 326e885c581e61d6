# Mends JUCE 7.0.5's VST3 wrapper in the build, without touching the installed JUCE.
# Included from the top-level list, after juce_add_plugin has made Halcyra_VST3.
#
# The wrapper's edit controller ends setComponentState by calling the host's
# restartComponent (kParamValuesChanged) there and then, on the host's thread and
# inside the host's call. A host that holds a lock of its own around a state load and
# takes the same lock in its restartComponent waits for itself for ever: Ardour 7.3
# holds the plug-in's process lock while it loads a preset, and its restartComponent
# takes that lock for kParamValuesChanged. The mended controller posts the restart to
# the plug-in's message thread instead, so it reaches the host after the host's call
# has returned. The controller has already taken every restored value
# (setParamNormalized) by then, so a host that reads them back at once sees them; the
# posted restart tells every other host to read them again. It is a restart, not an
# edit: no performEdit, nothing a host records as automation.
#
# The edit controller keeps a value the host sets as the host gave it, while the
# processor plays it on the parameter's step (a normalised Width between two
# hundredths plays as the nearer one, and the saved state holds that): the controller
# then reports to the host a value that does not play. The mended controller puts the
# host's value on the parameter's step as it takes it, so getParamNormalized answers
# what plays and what a saved state restores; a value on a step stays exactly as the
# host sent it.
#
# And the wrapper starts JUCE's plug-in message thread with its first instance, which
# connected to the X server whether or not an editor ever opened: the copy includes
# the mended thread of cmake/MessageThread.cmake instead.
#
# Mechanism: JUCE hands the wrapper to Halcyra_VST3 as a source of the interface
# target juce_audio_plugin_client_VST3 (its INTERFACE_SOURCES hold
# juce_audio_plugin_client_VST3.cpp, which includes VST3/juce_VST3_Wrapper.cpp). At
# configure time the wrapper is copied into the build tree with four texts replaced
# (the synchronous restart, the controller's members gaining the posted one, the
# controller's parameters taking the step, and the message thread's include), and the
# interface target lists the copy in place of the
# original. Only Halcyra_VST3 links that target. Each replacement is of text that
# occurs exactly once: when the installed JUCE differs there, configuration stops
# instead of building an unmended wrapper. Included after cmake/MessageThread.cmake.

set(_halcyra_vst3_target juce_audio_plugin_client_VST3)
get_target_property(_halcyra_vst3_sources ${_halcyra_vst3_target} INTERFACE_SOURCES)
set(_halcyra_vst3_unit "")
foreach(source IN LISTS _halcyra_vst3_sources)
    if(source MATCHES "/juce_audio_plugin_client_VST3\\.cpp$")
        set(_halcyra_vst3_unit "${source}")
    endif()
endforeach()
if(NOT _halcyra_vst3_unit OR NOT EXISTS "${_halcyra_vst3_unit}")
    message(FATAL_ERROR "Vst3Client.cmake: ${_halcyra_vst3_target} lists no juce_audio_plugin_client_VST3.cpp "
                        "(sources: ${_halcyra_vst3_sources}); the VST3 wrapper cannot be mended")
endif()

# The wrapper unit is nothing but the include of the wrapper.
get_filename_component(_halcyra_vst3_module_dir "${_halcyra_vst3_unit}" DIRECTORY)
file(READ "${_halcyra_vst3_unit}" _halcyra_unit_text)
string(REGEX REPLACE "/\\*.*\\*/" "" _halcyra_unit_code "${_halcyra_unit_text}")
string(STRIP "${_halcyra_unit_code}" _halcyra_unit_code)
if(NOT _halcyra_unit_code STREQUAL "#include \"VST3/juce_VST3_Wrapper.cpp\"")
    message(FATAL_ERROR "Vst3Client.cmake: ${_halcyra_vst3_unit} is not the JUCE 7.0.5 wrapper unit "
                        "(expected only #include \"VST3/juce_VST3_Wrapper.cpp\"); the VST3 wrapper cannot be mended")
endif()

set(_halcyra_vst3_wrapper_dir "${_halcyra_vst3_module_dir}/VST3")
set(_halcyra_vst3_wrapper "${_halcyra_vst3_wrapper_dir}/juce_VST3_Wrapper.cpp")
file(READ "${_halcyra_vst3_wrapper}" _halcyra_wrapper_text)
# JUCE's sources have CRLF line ends; the copy has plain ones.
string(REPLACE "\r" "" _halcyra_wrapper_text "${_halcyra_wrapper_text}")

# Replaces the one occurrence of `from` in _halcyra_wrapper_text by `to`, or stops.
function(_halcyra_replace_once what from to)
    string(FIND "${_halcyra_wrapper_text}" "${from}" first)
    string(FIND "${_halcyra_wrapper_text}" "${from}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "Vst3Client.cmake: ${_halcyra_vst3_wrapper} does not hold exactly one ${what} "
                            "as JUCE 7.0.5 has it; the VST3 wrapper cannot be mended. Check the new JUCE's "
                            "wrapper there and update this file.")
    endif()
    string(REPLACE "${from}" "${to}" mended "${_halcyra_wrapper_text}")
    set(_halcyra_wrapper_text "${mended}" PARENT_SCOPE)
endfunction()

_halcyra_replace_once("synchronous restart in setComponentState"
    "        if (auto* handler = getComponentHandler())\n            handler->restartComponent (Vst::kParamValuesChanged);\n\n        return Vst::EditController::setComponentState (stream);"
    "        // Halcyra: posted, so it reaches the host after this call (cmake/Vst3Client.cmake).\n        valuesRestart.triggerAsyncUpdate();\n\n        return Vst::EditController::setComponentState (stream);")

_halcyra_replace_once("controller's component restarter"
    "    ComponentRestarter componentRestarter { *this };\n"
    "    ComponentRestarter componentRestarter { *this };

    // Halcyra: the restart that tells the host a restored state changed the values,
    // delivered on the plug-in's message thread (cmake/Vst3Client.cmake). Always
    // posted, even when setComponentState runs on the message thread itself.
    struct ValuesRestart final : public AsyncUpdater
    {
        explicit ValuesRestart (JuceVST3EditController& c) : controller (c) {}
        ~ValuesRestart() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override
        {
            if (auto* handler = controller.getComponentHandler())
                handler->restartComponent (Vst::kParamValuesChanged);
        }

        JuceVST3EditController& controller;
    };

    ValuesRestart valuesRestart { *this };
")

_halcyra_replace_once("limit of a host's value in the controller's parameter"
    "            v = jlimit (0.0, 1.0, v);\n"
    "            v = jlimit (0.0, 1.0, v);

            // Halcyra: on the parameter's step, as the processor plays it and a state
            // saves it (cmake/Vst3Client.cmake); a value on a step stays as it came.
            if (auto* ranged = dynamic_cast<RangedAudioParameter*> (&param))
                if (const auto plays = ranged->convertFrom0to1 ((float) v);
                    plays != ranged->getNormalisableRange().convertFrom0to1 ((float) v))
                    v = (Vst::ParamValue) ranged->convertTo0to1 (plays);
")

# The plug-in message thread the wrapper starts with its first instance: the copy
# mended not to connect to the X server until an editor opens (cmake/MessageThread.cmake).
_halcyra_replace_once("include of the plug-in message thread"
    "#include \"../utility/juce_LinuxMessageThread.h\"\n"
    "#include \"${HALCYRA_MESSAGE_THREAD_HEADER}\" // Halcyra: cmake/MessageThread.cmake\n")

set(_halcyra_mended "// Generated by cmake/Vst3Client.cmake from ${_halcyra_vst3_wrapper}\n${_halcyra_wrapper_text}")

set(_halcyra_mended_unit "${CMAKE_BINARY_DIR}/vst3-client/Halcyra_VST3_Wrapper.cpp")
# Written only when it changes, so configuring again rebuilds nothing.
set(_halcyra_previous "")
if(EXISTS "${_halcyra_mended_unit}")
    file(READ "${_halcyra_mended_unit}" _halcyra_previous)
endif()
if(NOT _halcyra_previous STREQUAL _halcyra_mended)
    file(WRITE "${_halcyra_mended_unit}" "${_halcyra_mended}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_halcyra_vst3_unit}" "${_halcyra_vst3_wrapper}")

# The wrapper includes its neighbours by relative paths ("../utility/..."): the copy
# finds them from the wrapper's own folder.
set_source_files_properties("${_halcyra_mended_unit}" PROPERTIES INCLUDE_DIRECTORIES "${_halcyra_vst3_wrapper_dir}")
# The copy is the framework's module unit still, compiled as the others are
# (cmake/JuceModules.cmake): under the sanitizers without optimisation, which took
# most of its compile time there (22 s of a core at -O2).
halcyra_framework_unit_properties(Halcyra_VST3 "${_halcyra_mended_unit}")

list(REMOVE_ITEM _halcyra_vst3_sources "${_halcyra_vst3_unit}")
list(APPEND _halcyra_vst3_sources "${_halcyra_mended_unit}")
set_property(TARGET ${_halcyra_vst3_target} PROPERTY INTERFACE_SOURCES "${_halcyra_vst3_sources}")
