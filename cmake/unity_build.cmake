# Unity builds (CMAKE_UNITY_BUILD=ON, which the CI stages use) compile the sources of a target
# a batch at a time as one translation unit. Files whose file-local names (an anonymous
# namespace, a static function) collide with those of a neighbour in the batch are compiled
# on their own; the list below names them, relative to the source tree. It is empty: every
# source keeps its file-local names apart from its neighbours' (names that say what they hold,
# shared values in their layer's header, a test file's helpers in a namespace of its own).
# tools/find_unity_clashes.sh fills it again when a new source clashes.
set(vendrakol_unity_alone
)

# A source file's properties belong to the directory that makes its target, so they are set in
# every directory of the build.
set(vendrakol_unity_directories ${PROJECT_SOURCE_DIR})
set(pending ${PROJECT_SOURCE_DIR})
while(pending)
  list(POP_FRONT pending dir)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  list(APPEND vendrakol_unity_directories ${children})
  list(APPEND pending ${children})
endwhile()
foreach(file ${vendrakol_unity_alone})
  set_source_files_properties(${PROJECT_SOURCE_DIR}/${file}
    DIRECTORY ${vendrakol_unity_directories} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
