# zoradero_fuzz_target(<target> <name> [sources...]): an executable of fuzz/<name>.cpp and the given
# sources, linked as the target needs. Targets that drive the host program's units (objthicken)
# load the module file as the program does instead of linking the module's code, whose static
# records would otherwise exist twice. The libFuzzer targets (fuzz/) and their regression replays
# in the test build (tests/fuzz/) are both made with it.
set(ZORADERO_FUZZ_PROGRAM_TARGETS objthicken)
function(zoradero_fuzz_target target name)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(${target} PRIVATE redov zoradero_warnings)
  if(name IN_LIST ZORADERO_FUZZ_PROGRAM_TARGETS)
    target_link_libraries(${target} PRIVATE zhost_lib)
    add_dependencies(${target} zoradero)
    target_compile_definitions(${target} PRIVATE ZORADERO_MODULE_FILE="$<TARGET_FILE:zoradero>")
  elseif(TARGET zoradero_core)
    target_link_libraries(${target} PRIVATE zoradero_core)
  endif()
endfunction()
