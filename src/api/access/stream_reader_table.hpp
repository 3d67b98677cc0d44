// The attribute table of the "STREAM" reader: each attribute's name, how it is answered,
// the record word, vector position or property it reads, and its units.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "api/access/data_requests.hpp"
#include "api/access/stream_attributes.hpp"
#include "api/access/stream_bounds.hpp"
#include "services/services.hpp"

namespace api_access::stream_reader_table {

// Main-record reals read here (internal units: K, kPa, kmol, kJ/kmol).
namespace main_word {
constexpr std::int32_t kTemperature = 1;
constexpr std::int32_t kPressure = 2;
constexpr std::int32_t kVapourZ = 9;
constexpr std::int32_t kLiquidZ = 10;
constexpr std::int32_t kRate = 11;
constexpr std::int32_t kEnthalpy = 12;
constexpr std::int32_t kEntropy = 13;
constexpr std::int32_t kWaterFraction = 14;
constexpr std::int32_t kWaterEnthalpy = 15;
constexpr std::int32_t kVapourFraction = 19;
constexpr std::int32_t kVapourEnthalpy = 20;
constexpr std::int32_t kVapourEntropy = 21;
constexpr std::int32_t kVapourCv = 24;
constexpr std::int32_t kLiquidFraction = 25;
constexpr std::int32_t kLiquidEnthalpy = 26;
constexpr std::int32_t kLiquidEntropy = 27;
constexpr std::int32_t kSolidFraction = 31;
constexpr std::int32_t kPourPoint = 39;
constexpr std::int32_t kCloudPoint = 40;
constexpr std::int32_t kFlashPoint = 41;
constexpr std::int32_t kKinematicViscosity = 45;
}  // namespace main_word

// Unit classes of the stream attributes.
constexpr std::int32_t kStreamTemperatureClass = services::kTemperatureClass;
constexpr std::int32_t kStreamPressureClass = services::kPressureClass;
constexpr std::int32_t kMolarRate = 31;
constexpr std::int32_t kGasVolumeRate = 34;
constexpr std::int32_t kLiquidVolumeRate = 33;
constexpr std::int32_t kEnergy = 28;
constexpr std::int32_t kHeatCapacity = 30;
constexpr std::int32_t kHeatingEnergy = 24;
constexpr std::int32_t kStreamVolumeClass = 17;
constexpr std::int32_t kStreamKinematicViscosityClass = 41;
constexpr std::int32_t kEntropyClass = services::kMolarEntropyClass;
constexpr std::int32_t kSpecificGravity = services::kSpecificGravityClass;
constexpr std::int32_t kGasDensity = 20;
constexpr std::int32_t kLiquidDensity = 19;
constexpr std::int32_t kViscosity = 40;
constexpr std::int32_t kConductivity = 35;
constexpr std::int32_t kSurfaceTension = 42;

// Positions of the phase property vectors.
namespace position = phase_vector;

// Inspection properties of the special-property table that the reader blends.
constexpr std::int32_t kSulfur = 5;
constexpr std::int32_t kResearchOctane = 45;
constexpr std::int32_t kMotorOctane = 46;
constexpr std::int32_t kCetaneIndex = 59;

// How an attribute is answered.
enum class Rule {
  Header,           // a main-record real, converted with the class
  VapourRate,       // rate x vapour fraction
  VapourStdVolume,  // rate x vapour fraction x the standard molar gas volume
  LiquidRate,       // rate x (free water + hydrocarbon liquid)
  LiquidEnthalpy,   // mixed enthalpy of free water and hydrocarbon liquid
  // The stored Cp of the vapour, and of the liquid mixed over its free water and hydrocarbon
  // (stream_heat_capacities.hpp).
  VapourHeatCapacity,
  LiquidHeatCapacity,
  WaterFraction,
  GrossHeatingValue,
  NetHeatingValue,
  WatsonK,
  TotalComposition,
  VapourComposition,
  LiquidComposition,
  MethodSet,
  WholeVector,      // position `word` of the whole stream's property vector
  VapourVector,     // position `word` of the vapour's property vector
  LiquidVector,     // position `word` of the liquid's property vector
  LiquidStdVolume,  // liquid rate x molecular weight / standard liquid density
  SpecificGravity,  // the liquid's standard density as a specific gravity
  ApiGravity,       // the liquid's standard density as an API gravity
  Entropy,          // the entropy of main-record real `word`, evaluated when not stored
  LiquidLiquid,     // fraction of liquid `word` (1 or 2) of the liquid-liquid record
  Blend,            // inspection property `word` blended over the total composition
  ReidVapourPressure,
  TrueVapourPressure,
  Curve,  // distillation curve of type `word`
  VapourCv,
};

// How many values an attribute has.
enum class Count { One, Components, CurvePoints };

struct StreamReaderAttribute {
  std::string_view name;
  Rule rule;
  std::int32_t word;   // main-record real, vector position, property, curve type; else 0
  std::int32_t cls;    // conversion class, 0 as stored
  std::int32_t iucls;  // returned unit class
  Count count = Count::One;
};

constexpr std::int32_t kCurvePoints = kReaderCurvePoints;
constexpr std::int32_t kMolar = kMolarBasis;

// The attributes after "IDS" and "NAME", in the order they are matched.
constexpr std::array<StreamReaderAttribute, 58> kStreamReaderAttributes{{
    {"TotalMolarRate", Rule::Header, main_word::kRate, kMolarRate, kMolarRate},
    {"Temperature", Rule::Header, main_word::kTemperature, kStreamTemperatureClass,
     kStreamTemperatureClass},
    {"Pressure", Rule::Header, main_word::kPressure, kStreamPressureClass, kStreamPressureClass},
    {"TotalMolarEnthalpy", Rule::Header, main_word::kEnthalpy, kEnergy, kMolar + kEnergy},
    {"BulkMolecularWeight", Rule::WholeVector, position::kMolecularWeight, 0, 0},
    {"CritPres", Rule::WholeVector, position::kCriticalPressure, kStreamPressureClass,
     kStreamPressureClass},
    {"CritTemp", Rule::WholeVector, position::kCriticalTemperature, kStreamTemperatureClass,
     kStreamTemperatureClass},
    {"VaporFraction", Rule::Header, main_word::kVapourFraction, 0, 0},
    {"LiquidFraction", Rule::Header, main_word::kLiquidFraction, 0, 0},
    {"WaterFraction", Rule::WaterFraction, 0, 0, 0},
    {"L1Fraction", Rule::LiquidLiquid, 1, 0, 0},
    {"L2Fraction", Rule::LiquidLiquid, 2, 0, 0},
    {"SolidFraction", Rule::Header, main_word::kSolidFraction, 0, 0},
    {"TotalMolarEntropy", Rule::Entropy, main_word::kEntropy, kEntropyClass,
     kMolar + kEntropyClass},
    {"BulkUopK", Rule::WatsonK, 0, 0, 0},
    {"GrosHeatValue", Rule::GrossHeatingValue, 0, 0, kEnergyPerVolume},
    {"NetHeatValue", Rule::NetHeatingValue, 0, 0, kEnergyPerVolume},
    // Evaluated in psi, returned as every pressure is: in the set asked.
    {"ReidVapPres", Rule::ReidVapourPressure, 0, kStreamPressureClass, kStreamPressureClass},
    {"TrueVapPres", Rule::TrueVapourPressure, 0, kStreamPressureClass, kStreamPressureClass},
    {"FlashPt", Rule::Header, main_word::kFlashPoint, kStreamTemperatureClass,
     kStreamTemperatureClass},
    {"CloudPt", Rule::Header, main_word::kCloudPoint, kStreamTemperatureClass,
     kStreamTemperatureClass},
    {"PourPt", Rule::Header, main_word::kPourPoint, kStreamTemperatureClass,
     kStreamTemperatureClass},
    {"CetanIndex", Rule::Blend, kCetaneIndex, 0, 0},
    {"SulfurWtPerc", Rule::Blend, kSulfur, 0, 0},
    {"ResOctaneNumb", Rule::Blend, kResearchOctane, 0, 0},
    {"MotOctaneNumb", Rule::Blend, kMotorOctane, 0, 0},
    {"TBPCurve", Rule::Curve, 1, kStreamTemperatureClass, kStreamTemperatureClass,
     Count::CurvePoints},
    {"D86Curve", Rule::Curve, 2, kStreamTemperatureClass, kStreamTemperatureClass,
     Count::CurvePoints},
    {"D1160Curve", Rule::Curve, 5, kStreamTemperatureClass, kStreamTemperatureClass,
     Count::CurvePoints},
    {"TotalComposition", Rule::TotalComposition, 0, 0, 0, Count::Components},
    {"VapMolarRate", Rule::VapourRate, 0, kMolarRate, kMolarRate},
    {"VapMolarEnthalpy", Rule::Header, main_word::kVapourEnthalpy, kEnergy, kMolar + kEnergy},
    {"VapMolecularWeight", Rule::VapourVector, position::kMolecularWeight, 0, 0},
    {"VapVolumeRateStd", Rule::VapourStdVolume, 0, kGasVolumeRate, kGasVolumeRate},
    {"VapDensityAct", Rule::VapourVector, position::kDensity, kGasDensity, kGasDensity},
    {"VapCP", Rule::VapourHeatCapacity, 0, kHeatCapacity, kMolar + kHeatCapacity},
    {"VapCV", Rule::VapourCv, main_word::kVapourCv, kHeatCapacity, kMolar + kHeatCapacity},
    {"VapZDensity", Rule::Header, main_word::kVapourZ, 0, 0},
    {"VapMolarEntropy", Rule::Entropy, main_word::kVapourEntropy, kEntropyClass,
     kMolar + kEntropyClass},
    {"VapViscosity", Rule::VapourVector, position::kViscosity, kViscosity, kViscosity},
    {"VapThermalCond", Rule::VapourVector, position::kConductivity, kConductivity, kConductivity},
    {"VaporComposition", Rule::VapourComposition, 0, 0, 0, Count::Components},
    {"LiqMolarRate", Rule::LiquidRate, 0, kMolarRate, kMolarRate},
    {"LiqMolarEnthalpy", Rule::LiquidEnthalpy, 0, kEnergy, kMolar + kEnergy},
    {"LiqMolecularWeight", Rule::LiquidVector, position::kMolecularWeight, 0, 0},
    {"LiqVolumeRateStd", Rule::LiquidStdVolume, 0, kLiquidVolumeRate, kLiquidVolumeRate},
    {"LiqSpecGravity", Rule::SpecificGravity, position::kStandardDensity, kSpecificGravity,
     kSpecificGravity},
    {"LiqApiGravity", Rule::ApiGravity, position::kStandardDensity, kSpecificGravity,
     kSpecificGravity},
    {"LiqDensityAct", Rule::LiquidVector, position::kDensity, kLiquidDensity, kLiquidDensity},
    {"LiqCP", Rule::LiquidHeatCapacity, 0, kHeatCapacity, kMolar + kHeatCapacity},
    {"LiqZDensity", Rule::Header, main_word::kLiquidZ, 0, 0},
    {"LiqMolarEntropy", Rule::Entropy, main_word::kLiquidEntropy, kEntropyClass,
     kMolar + kEntropyClass},
    {"LiqViscosity", Rule::LiquidVector, position::kViscosity, kViscosity, kViscosity},
    {"LiqThermalCond", Rule::LiquidVector, position::kConductivity, kConductivity, kConductivity},
    {"LiqSurfTension", Rule::LiquidVector, position::kSurfaceTension, kSurfaceTension,
     kSurfaceTension},
    {"LiqKineVisc", Rule::Header, main_word::kKinematicViscosity, kStreamKinematicViscosityClass,
     kStreamKinematicViscosityClass},
    {"LiquidComposition", Rule::LiquidComposition, 0, 0, 0, Count::Components},
    {"StreamThermoMethod", Rule::MethodSet, 0, 0, 0},
}};

}  // namespace api_access::stream_reader_table
