# Unity builds (CMAKE_UNITY_BUILD=ON, which the CI stages use) compile the sources of a target
# a batch at a time as one translation unit. Files whose file-local names (an anonymous
# namespace, a static function) collide with those of a neighbour in the batch are compiled
# on their own; the list below names them, relative to the source tree.
set(vendrakol_unity_alone
  src/api/access/pipe_reader.cpp
  src/api/access/lng_exchanger_reader.cpp
  src/api/access/unit_reader.cpp
  src/api/access/tray_stream_fill.cpp
  src/api/access/tray_readers.cpp
  src/api/access/stream_reader.cpp
  src/api/access/stream_property_evaluation.cpp
  src/api/access/shortcut_column_reader.cpp
  src/api/access/rigorous_exchanger_reader.cpp
  src/api/access/reactor_readers.cpp
  src/api/access/pressure_changer_readers.cpp
  src/api/access/heating_curve_reader.cpp
  src/api/access/flash_valve_readers.cpp
  src/streamprops/property_groups.cpp
  src/streamprops/unit_variables.cpp
  src/streamprops/unit_operands.cpp
  src/streamprops/tray_streams.cpp
  src/streamprops/reid_flash.cpp
  src/streamprops/product_cut.cpp
  src/streamprops/inspection_blending.cpp
  src/streamprops/distillation_tables.cpp
  src/api/flash/phase_property.cpp
  src/api/flash/stream_vector_flash.cpp
  src/api/flash/phase_properties_call.cpp
  src/api/flash/flash_request_checks.cpp
  src/flash/multiphase/flwtwo.cpp
  src/flash/multiphase/flwph1.cpp
  src/flash/multiphase/trial_phase.cpp
  src/flash/multiphase/tangent_plane.cpp
  src/flash/multiphase/stabl.cpp
  src/flash/multiphase/solmin.cpp
  src/flash/multiphase/fls3w1.cpp
  src/flash/single_phase.cpp
  src/flash/substitution_checks.cpp
  src/flash/flastp.cpp
  src/flash/stream_lookup.cpp
  src/flash/flasl2.cpp
  src/flash/flasht.cpp
  src/flash/flashn.cpp
  src/thermo/phase/transport_drivers.cpp
  src/thermo/phase/transport_correlations.cpp
  src/thermo/phase/entropy_drivers.cpp
  src/thermo/phase/water_split.cpp
  src/thermo/phase/user_transport.cpp
  src/thermo/phase/user_methods.cpp
  src/thermo/phase/user/utran_slots.cpp
  src/thermo/phase/petroleum_viscosity.cpp
  src/thermo/phase/enthalpy_drivers.cpp
  src/thermo/phase/enthalpy_correlations.cpp
  src/thermo/equilibrium/weak_electrolytes.cpp
  src/thermo/equilibrium/correlation_kvalues.cpp
  src/thermo/equilibrium/water_kvalues.cpp
  src/thermo/equilibrium/vapour_pressure_cache.cpp
  src/thermo/equilibrium/vapour_fugacity.cpp
  src/thermo/equilibrium/sour_water_speciation.cpp
  src/thermo/equilibrium/sour_water_kvalues.cpp
  src/thermo/equilibrium/saturated_vapour.cpp
  src/thermo/equilibrium/liquid_liquid.cpp
  src/thermo/equilibrium/liquid_fugacity.cpp
  src/thermo/equilibrium/kvalue_pair.cpp
  src/thermo/equilibrium/kvalue_entry.cpp
  src/thermo/equilibrium/activity_wilson.cpp
  src/thermo/equilibrium/activity_uniquac.cpp
  src/thermo/equilibrium/activity_regular_solution.cpp
  src/thermo/equilibrium/activity_dispatcher.cpp
  src/thermo/pure/pseudo_critical.cpp
  src/thermo/pure/virial.cpp
  src/thermo/pure/steam_table.cpp
  src/thermo/pure/nrtl.cpp
  src/thermo/pure/liquid_correlations.cpp
  src/thermo/pure/group_activity.cpp
  src/thermo/pure/eos_zrt.cpp
  src/thermo/pure/density_dispatcher.cpp
  src/thermo/pure/corresponding_states.cpp
  src/thermo/pure/correlation_limits.cpp
  src/thermo/pure/chemical_theory.cpp
  src/thermo/pure/bwr_method.cpp
  src/problem/unit_setup.cpp
  src/problem/unit_queries.cpp
  src/problem/unit_data_blocks.cpp
  src/problem/data_sets.cpp
  src/storage/slot_control.cpp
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
