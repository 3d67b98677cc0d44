# Unity builds (CMAKE_UNITY_BUILD=ON, which the CI stages use) compile the sources of a target
# a batch at a time as one translation unit. Files whose file-local names (an anonymous
# namespace, a static function) collide with those of a neighbour in the batch are compiled
# on their own; the list below names them, relative to the source tree.
set(vendrakol_unity_alone
  tests/api/access/stream_reader_test.cpp
  tests/api/access/stream_property_evaluation_test.cpp
  tests/api/access/stream_attributes_test.cpp
  tests/api/access/column_readers_test.cpp
  bench/fugacity_bench.cpp
  src/api/access/stream_evaluation.cpp
  src/api/access/unit_reader.cpp
  src/api/access/unit_access.cpp
  src/api/access/pressure_changer_readers.cpp
  tests/streamprops/property_codes_test.cpp
  tests/streamprops/missing_constants_test.cpp
  src/api/access/tray_stream_fill.cpp
  src/api/access/tray_readers.cpp
  src/api/access/tray_properties.cpp
  src/api/access/stream_reader.cpp
  src/api/access/stream_property_evaluation.cpp
  src/api/access/shortcut_column_reader.cpp
  src/api/access/rigorous_exchanger_reader.cpp
  src/api/access/reactor_readers.cpp
  src/api/access/pipe_reader.cpp
  src/api/access/lng_exchanger_reader.cpp
  src/api/access/flash_valve_readers.cpp
  src/streamprops/product_cut.cpp
  tests/api/flash/damaged_results_test.cpp
  src/streamprops/unit_variables.cpp
  src/streamprops/unit_operands.cpp
  src/streamprops/reid_flash.cpp
  src/streamprops/property_groups.cpp
  src/streamprops/property_dispatch.cpp
  src/streamprops/inspection_blending.cpp
  src/streamprops/hierarchy_streams.cpp
  src/streamprops/distillation_tables.cpp
  src/api/flash/volume_flows.cpp
  src/api/flash/stream_vector_flash.cpp
  src/api/flash/phase_property.cpp
  src/api/flash/phase_properties_call.cpp
  src/api/flash/flash_request_checks.cpp
  src/flash/multiphase/solmin.cpp
  src/flash/multiphase/pair_kvalues.cpp
  tests/flash/positive_flash_test.cpp
  tests/flash/phase_fraction_test.cpp
  tests/flash/newton_flash_test.cpp
  tests/flash/flastp_test.cpp
  tests/flash/flashn_test.cpp
  tests/flash/flashg_test.cpp
  tests/flash/fixed_fraction_test.cpp
  src/flash/multiphase/tangent_plane.cpp
  src/flash/multiphase/stabl.cpp
  src/flash/multiphase/stability_eos.cpp
  src/flash/multiphase/flash3.cpp
  src/flash/multiphase/flasgb.cpp
  src/flash/sfldrv.cpp
  src/flash/stream_lookup.cpp
  src/flash/liquid_split_slot.cpp
  src/flash/liquid_liquid_arrays.cpp
  src/flash/single_phase.cpp
  src/flash/positive_flash.cpp
  src/flash/phase_fraction_search.cpp
  src/flash/flastp.cpp
  src/flash/flasl2.cpp
  src/flash/flasht.cpp
  src/flash/flashc.cpp
  src/thermo/phase/liquid_viscosity.cpp
  src/thermo/phase/user_methods.cpp
  src/thermo/phase/transport_drivers.cpp
  src/thermo/phase/entropy_drivers.cpp
  tests/thermo/equilibrium/water_kvalues_test.cpp
  tests/thermo/equilibrium/liquid_liquid_water_test.cpp
  tests/thermo/equilibrium/kvalue_options_test.cpp
  tests/thermo/equilibrium/kvalue_log_option_test.cpp
  tests/thermo/equilibrium/flory_huggins_test.cpp
  tests/thermo/equilibrium/distribution_coefficients_test.cpp
  tests/thermo/equilibrium/activity_segment_test.cpp
  src/thermo/phase/water_split.cpp
  src/thermo/phase/user_transport.cpp
  src/thermo/phase/user/utran_slots.cpp
  src/thermo/phase/transport_correlations.cpp
  src/thermo/phase/petroleum_viscosity.cpp
  src/thermo/phase/enthalpy_drivers.cpp
  src/thermo/phase/enthalpy_correlations.cpp
  src/thermo/equilibrium/vapour_fugacity.cpp
  src/thermo/equilibrium/sour_water_equilibrium.cpp
  src/thermo/equilibrium/distribution_coefficients.cpp
  src/thermo/equilibrium/correlation_kvalues.cpp
  tests/thermo/pure/vapour_methods_test.cpp
  tests/thermo/pure/liquid_correlations_test.cpp
  tests/thermo/pure/integrated_forms_test.cpp
  tests/thermo/pure/eos_mixing_test.cpp
  tests/thermo/pure/corresponding_states_test.cpp
  src/thermo/equilibrium/weak_electrolytes.cpp
  src/thermo/equilibrium/water_kvalues.cpp
  src/thermo/equilibrium/sour_water_speciation.cpp
  src/thermo/equilibrium/sour_water_kvalues.cpp
  src/thermo/equilibrium/saturated_vapour.cpp
  src/thermo/equilibrium/liquid_liquid.cpp
  src/thermo/equilibrium/liquid_fugacity.cpp
  src/thermo/equilibrium/kvalue_pair.cpp
  src/thermo/equilibrium/kvalue_model.cpp
  src/thermo/equilibrium/flory_huggins.cpp
  src/thermo/equilibrium/activity_wilson.cpp
  src/thermo/equilibrium/activity_uniquac.cpp
  src/thermo/equilibrium/activity_regular_solution.cpp
  src/thermo/equilibrium/activity_dispatcher.cpp
  tests/problem/units_test.cpp
  tests/problem/streams_test.cpp
  tests/problem/stream_vectors_test.cpp
  src/thermo/pure/water_properties.cpp
  src/thermo/pure/steam_table.cpp
  tests/fixtures/method_set_writers.cpp
  src/thermo/pure/virial.cpp
  src/thermo/pure/pseudo_critical.cpp
  src/thermo/pure/nrtl.cpp
  src/thermo/pure/liquid_correlations.cpp
  src/thermo/pure/group_activity.cpp
  src/thermo/pure/eos_zrt.cpp
  src/thermo/pure/density_dispatcher.cpp
  src/thermo/pure/corresponding_states.cpp
  src/thermo/pure/correlation_limits.cpp
  src/thermo/pure/correlation_driver.cpp
  src/thermo/pure/chemical_theory.cpp
  src/thermo/pure/bwr_method.cpp
  src/problem/streams.cpp
  src/problem/stream_vectors.cpp
  src/problem/unit_setup.cpp
  src/problem/unit_queries.cpp
  src/problem/unit_data_blocks.cpp
  src/problem/data_sets.cpp
  src/storage/slot_control.cpp
  tests/services/messages_test.cpp
  src/storage/record_io.cpp
  src/storage/paged_block.cpp
  tests/platform/io_units_test.cpp
  src/services/step_extrapolation.cpp
  src/services/messages.cpp
  src/platform/io_units.cpp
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
