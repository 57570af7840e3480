# VORUNDA_REPRODUCIBLE: the release builds (scripts/release.sh) give the same bytes from the
# same commit, whatever folders they are built in and whenever they run.
#
# What would otherwise differ between two such builds, and what removes it:
#   - the source and build folders, in __FILE__ texts and in the file names the objects
#     record: mapped to "." and "build" (GCC applies the last matching map, so the build
#     folder, which may lie inside the source folder, is named after the source folder);
#   - the PE header's link time stamp: written as zero;
#   - symbol tables, whose local names come from the objects: the shipped programs are
#     stripped (-s), which also keeps them small;
#   - the ELF build ID: a SHA-1 of the linked contents, so equal contents give equal IDs;
#   - dates from the compiler (__DATE__, __TIME__): none are used, and scripts/release.sh
#     sets SOURCE_DATE_EPOCH to the commit's time for any that a header might bring.
# The order of objects and resources is the order of the source lists in the CMakeLists
# files (file(GLOB) results are sorted), which does not depend on the folder either.
option(VORUNDA_REPRODUCIBLE "Build the same bytes in any folder at any time (release builds)" OFF)

if(VORUNDA_REPRODUCIBLE)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
  add_link_options(-s)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  else()
    add_link_options(-Wl,--build-id=sha1)
  endif()
endif()
