# The portable units, shared with the fuzz project: neutral helpers, the
# platform interfaces with the operating system behind them, the settings
# file, the rules, the slots, the window tools and the watching. One target
# per folder; each links only the units below it, and the include check
# (scripts/check-layers.py over cmake/layers.tsv) holds every source folder
# to the same order. Needs PELNORA_ROOT.

file(GLOB pelnora_common_sources CONFIGURE_DEPENDS ${PELNORA_ROOT}/common/*.cpp)
add_library(pelnora_common STATIC ${pelnora_common_sources})
target_include_directories(pelnora_common PUBLIC ${PELNORA_ROOT})

# The interfaces, and Win32 or the native stand-ins behind them.
if(WIN32)
  set(pelnora_os_folder win32)
else()
  set(pelnora_os_folder native)
endif()
file(GLOB pelnora_platform_sources CONFIGURE_DEPENDS
  ${PELNORA_ROOT}/platform/*.cpp ${PELNORA_ROOT}/platform/${pelnora_os_folder}/*.cpp)
add_library(pelnora_platform STATIC ${pelnora_platform_sources})
target_link_libraries(pelnora_platform PUBLIC pelnora_common)
if(WIN32)
  target_link_libraries(pelnora_platform PUBLIC ole32 oleaut32 shell32 comctl32 user32 gdi32
                                                kernel32 advapi32 taskschd dwmapi)
endif()

file(GLOB pelnora_settings_sources CONFIGURE_DEPENDS ${PELNORA_ROOT}/settings/*.cpp)
add_library(pelnora_settings STATIC ${pelnora_settings_sources})
target_link_libraries(pelnora_settings PUBLIC pelnora_platform pugixml::pugixml)

# The per-application rules: reader, wildcard matcher, monitor choice.
file(GLOB pelnora_rules_sources CONFIGURE_DEPENDS ${PELNORA_ROOT}/rules/*.cpp)
add_library(pelnora_rules STATIC ${pelnora_rules_sources})
target_link_libraries(pelnora_rules PUBLIC pelnora_settings)

# The slot table, which monitor is which, the slots' file part.
file(GLOB pelnora_slots_sources CONFIGURE_DEPENDS ${PELNORA_ROOT}/slots/*.cpp)
add_library(pelnora_slots STATIC ${pelnora_slots_sources})
target_link_libraries(pelnora_slots PUBLIC pelnora_settings)

# Window tests, window identity, the settings folder.
file(GLOB pelnora_wintools_sources CONFIGURE_DEPENDS ${PELNORA_ROOT}/wintools/*.cpp)
add_library(pelnora_wintools STATIC ${pelnora_wintools_sources})
target_link_libraries(pelnora_wintools PUBLIC pelnora_platform)

# The watching: the hook, the checks, the decision log, the moves.
file(GLOB pelnora_watch_sources CONFIGURE_DEPENDS ${PELNORA_ROOT}/watch/*.cpp)
add_library(pelnora_watch STATIC ${pelnora_watch_sources})
target_link_libraries(pelnora_watch PUBLIC pelnora_rules pelnora_slots pelnora_wintools)
