# JUCE configuration shared by every target of the project.
#
# The application, its tests and benches link one static library of JUCE
# modules (tonmarr_juce). Plug-ins (Tonmarr FX and the test plug-ins) are built
# through juce_add_plugin, which compiles its own copy of the modules with the
# plug-in flags.

pkg_check_modules(TONMARR_CODECS REQUIRED IMPORTED_TARGET
    libpng libjpeg zlib flac vorbisfile vorbisenc vorbis ogg freetype2)
pkg_check_modules(TONMARR_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(TONMARR_CURL REQUIRED IMPORTED_TARGET libcurl)

set(TONMARR_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(TONMARR_JUCE_APP_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp)

set(TONMARR_SYSTEM_LIBS
    PkgConfig::TONMARR_CODECS
    PkgConfig::TONMARR_ALSA
    Threads::Threads
    ${CMAKE_DL_LIBS})

add_library(tonmarr_juce STATIC)
target_link_libraries(tonmarr_juce
    PRIVATE ${TONMARR_JUCE_APP_MODULES}
    PUBLIC juce::juce_recommended_config_flags
           PkgConfig::TONMARR_CURL
           ${TONMARR_SYSTEM_LIBS})
target_compile_definitions(tonmarr_juce PUBLIC
    ${TONMARR_JUCE_DEFINITIONS}
    JUCE_USE_CURL=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_STANDALONE_APPLICATION=1
    # How patchbays and session managers show the application.
    JUCE_JACK_CLIENT_NAME="Tonmarr")
# Consumers see the same include paths and module definitions as the library.
target_include_directories(tonmarr_juce INTERFACE
    $<TARGET_PROPERTY:tonmarr_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tonmarr_juce INTERFACE
    $<TARGET_PROPERTY:tonmarr_juce,COMPILE_DEFINITIONS>)
set_target_properties(tonmarr_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Settings every plug-in target of the project takes (Tonmarr FX and the test
# kit). HOSTS_VST3 is ON for a plug-in that hosts plug-ins itself.
function(tonmarr_configure_plugin target hosts_vst3)
    if(hosts_vst3)
        set(_host 1)
    else()
        set(_host 0)
    endif()
    target_compile_definitions(${target} PUBLIC
        ${TONMARR_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=${_host}
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0)
    target_link_libraries(${target} PRIVATE
        juce::juce_recommended_config_flags
        ${TONMARR_SYSTEM_LIBS})
endfunction()
