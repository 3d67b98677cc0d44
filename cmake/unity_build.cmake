# Unity builds (CMAKE_UNITY_BUILD=ON, which the CI stages use) compile the sources of a target
# a batch at a time as one translation unit. Files whose file-local names (an anonymous
# namespace, a static function) collide with those of a neighbour in the batch are compiled
# on their own; the list below names them, relative to the source tree.
set(vendrakol_unity_alone
  tests/api/access/refused_counts_test.cpp
  tests/methods/method_set_scope_test.cpp
  tests/thermo/equilibrium/kvalues_test.cpp
  tests/flash/liquid_split_test.cpp
  tests/flash/phase_region_test.cpp
  tests/api/flash/exports_test.cpp
  tests/api/flash/three_phase_exports_test.cpp
  tests/api/flash/free_water_exports_test.cpp
  tests/flash/multiphase/peng_robinson_reference.cpp
  tests/flash/multiphase/three_phase_pr_test.cpp
  tests/flash/multiphase/tangent_plane_test.cpp
  tests/flash/multiphase/stability_trace_test.cpp
  tests/flash/multiphase/free_water_pr_test.cpp
  tests/flash/multiphase/free_water_flash_test.cpp
  tests/fixtures/published_components.cpp
  tests/fixtures/heating_curve_units.cpp
  tests/fixtures/example_plant.cpp
  tests/api/access/stream_reader_test.cpp
  tests/api/access/stream_property_evaluation_test.cpp
  tests/api/access/stream_attributes_test.cpp
  tests/api/access/column_readers_test.cpp
  bench/fugacity_bench.cpp
  tests/streamprops/property_codes_test.cpp
  tests/streamprops/missing_constants_test.cpp
  tests/api/flash/damaged_results_test.cpp
  tests/flash/positive_flash_test.cpp
  tests/flash/phase_fraction_test.cpp
  tests/flash/newton_flash_test.cpp
  tests/flash/flastp_test.cpp
  tests/flash/flashn_test.cpp
  tests/flash/flashg_test.cpp
  tests/flash/fixed_fraction_test.cpp
  tests/thermo/equilibrium/water_kvalues_test.cpp
  tests/thermo/equilibrium/liquid_liquid_water_test.cpp
  tests/thermo/equilibrium/kvalue_options_test.cpp
  tests/thermo/equilibrium/kvalue_log_option_test.cpp
  tests/thermo/equilibrium/flory_huggins_test.cpp
  tests/thermo/equilibrium/distribution_coefficients_test.cpp
  tests/thermo/equilibrium/activity_segment_test.cpp
  tests/thermo/pure/vapour_methods_test.cpp
  tests/thermo/pure/liquid_correlations_test.cpp
  tests/thermo/pure/integrated_forms_test.cpp
  tests/thermo/pure/eos_mixing_test.cpp
  tests/thermo/pure/corresponding_states_test.cpp
  tests/problem/units_test.cpp
  tests/problem/streams_test.cpp
  tests/problem/stream_vectors_test.cpp
  tests/fixtures/method_set_writers.cpp
  tests/services/messages_test.cpp
  tests/platform/io_units_test.cpp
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
