# Fails the build when the linker map of pelnora.exe lists a libstdc++ member
# the image must not carry: iostreams, locales and regex (600 KB and more,
# none of it used), or the double to_chars/from_chars tables (200 KB; the C
# library's conversions serve). Run after the link:
#   cmake -DMAP=<linker map> -P CheckImageMap.cmake
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "no linker map at ${MAP}")
endif()
set(forbidden "(ios|ios-inst|ios_init|ios_locale|ios_failure|cxx11-ios_failure|[a-z0-9_-]*stream[a-z0-9_-]*|[a-z0-9_-]*locale[a-z0-9_-]*|[a-z0-9_-]*codecvt[a-z0-9_-]*|[a-z0-9_-]*shim_facets|regex|floating_to_chars|floating_from_chars)")
file(STRINGS "${MAP}" hits REGEX "libstdc\\+\\+\\.a\\(${forbidden}\\.o\\)")
if(hits)
  set(members "")
  foreach(line IN LISTS hits)
    string(REGEX MATCH "libstdc\\+\\+\\.a\\([^)]*\\)" member "${line}")
    list(APPEND members "${member}")
  endforeach()
  list(REMOVE_DUPLICATES members)
  list(JOIN members "\n  " text)
  message(FATAL_ERROR "pelnora.exe links parts of libstdc++ it must not carry; "
    "find who references them in ${MAP} (\"Archive member included\"):\n  ${text}")
endif()
