// The simple and rigorous exchanger readers over the equipment problem: every attribute in
// unit sets 1 and 5, streams without flow or without a record, the configuration words, the
// stream counts and the TEMA type.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/readers.hpp"

namespace {

using equipment_tests::ask;
using equipment_tests::EquipmentProblem;
using equipment_tests::expectRows;
using equipment_tests::Row;
using equipment_tests::stored;
using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;

constexpr std::int32_t kWarning = api_access::kZeroRateWarning;

TEST_F(EquipmentProblem, ExchangerAnswersEveryAttribute) {
  expectRows("Hx", {
                       stored("HotFeedTempCalc", "HX-1", 1, 300.0),  // FEED
                       stored("HotProdTempCalc", "HX-1", 1, 290.0),
                       stored("ColdFeedTempCalc", "HX-1", 1, 320.0),  // LIQ
                       stored("ColdProdTempCalc", "HX-1", 1, 310.0),
                       stored("DutyCalc", "HX-1", 26, -5.0e5),
                       stored("UValueCalc", "HX-1", 36, 400.0),
                       stored("AreaCalc", "HX-1", 12, 50.0),
                       stored("UACalc", "HX-1", 38, 2.0e4),
                       stored("MTDCalc", "HX-1", 2, 12.5),
                       stored("LMTDFactorCalc", "HX-1", 0, 0.95),
                       stored("HotDeltaP", "HX-1", 5, 30.0),
                       stored("ColdDeltaP", "HX-1", 5, 45.0),
                       Row{"NumberShellPasses", "HX-1", 2, 2, 0, 1},
                       Row{"NumberTubePasses", "HX-1", 4, 4, 0, 1},
                       Row{"NumberHotFeeds", "HX-1", 1, 1, 0, 1},
                       Row{"NumberColdFeeds", "HX-1", 1, 1, 0, 1},
                       Row{"NumberHotProds", "HX-1", 1, 1, 0, 1},
                       Row{"NumberColdProds", "HX-1", 1, 1, 0, 1},
                       Row{"ExchTypeFlag", "HX-1", 1, 1, 0, 1},
                       Row{"ExchSideFlag", "HX-1", 1, 1, 0, 1},
                       Row{"ExchUtilFlag", "HX-1", 4, 4, 0, 1},
                       Row{"ExchAttachFlag", "HX-1", 1, 1, 0, 1},
                       Row{"ExchAttachTray", "HX-1", 7, 7, 0, 1},
                   });
  // Texts keep the element length 4.
  const auto util = ask("Hx", "ExchUtilComp", "HX-1");
  EXPECT_EQ(util.type, 2);
  EXPECT_EQ(util.elen, 4);
  EXPECT_EQ(util.ierr, 0);
  EXPECT_EQ(util.texts, Strings{"PROPANE"});
  const auto colu = ask("Hx", "ExchAttachColu", "HX-1");
  EXPECT_EQ(colu.elen, 4);
  EXPECT_EQ(colu.texts, Strings{"COMP-1"});
  // Both products are VAP and LIQ, whose phases give FEED's K-values, in stored order.
  for (const std::string attr : {"HotKValues", "ColdKValues"}) {
    SCOPED_TRACE(attr);
    const auto k = ask("Hx", attr, "HX-1", 5);
    EXPECT_EQ(k.ierr, 0);
    EXPECT_EQ(k.count, 4);
    EXPECT_EQ(k.iucls, 0);
    ASSERT_EQ(k.reals.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(k.reals[i], fixtures::kFeedKValues[i], 1e-12);
  }
}

// HX-2: DRY (zero rate) is its hot feed and product, stream 77 (none) its cold product; a
// type-2 exchanger whose connections' first dimension is 1.
TEST_F(EquipmentProblem, ExchangerStreamsWithoutFlowOrRecord) {
  expectRows("Hx", {
                       Row{"HotFeedTempCalc", "HX-2", 0, 0, 1},
                       Row{"HotProdTempCalc", "HX-2", 0, 0, 1},
                       Row{"ColdFeedTempCalc", "HX-2", 320.0, equipment_tests::set5(1, 320.0), 1},
                       Row{"ColdProdTempCalc", "HX-2", 0, 0, 1, 0, kWarning},
                       // The hot feed does not flow: no mean temperature difference.
                       Row{"MTDCalc", "HX-2", 0, 0, 2},
                       Row{"NumberHotFeeds", "HX-2", 0, 0, 0, 1, 1},
                       Row{"NumberColdProds", "HX-2", 0, 0, 0, 1, 1},
                       Row{"ExchTypeFlag", "HX-2", 2, 2, 0, 1},
                       Row{"ExchSideFlag", "HX-2", 2, 2, 0, 1},
                       Row{"ExchUtilFlag", "HX-2", 0, 0, 0, 1, 1},
                       Row{"ExchAttachFlag", "HX-2", 3, 3, 0, 1},
                       // Type 0: no side, attachment or tray.
                       Row{"ExchTypeFlag", "HX-3", 0, 0, 0, 1},
                       Row{"ExchSideFlag", "HX-3", 0, 0, 0, 1, 1},
                       Row{"ExchAttachTray", "HX-3", 0, 0, 0, 1, 1},
                   });
  const auto hot = ask("Hx", "HotKValues", "HX-2");
  EXPECT_EQ(hot.ierr, 0);
  EXPECT_EQ(hot.reals, std::vector<double>(4, 0.0));
  const auto cold = ask("Hx", "ColdKValues", "HX-2");
  EXPECT_EQ(cold.ierr, kWarning);
  EXPECT_EQ(cold.reals, std::vector<double>(4, 0.0));
  // Type 2 has no utility component; type 2 attached to no unit and type 0 give a blank
  // attached unit without a refusal.
  const auto util = ask("Hx", "ExchUtilComp", "HX-2");
  EXPECT_EQ(util.ierr, 1);
  EXPECT_EQ(util.texts, Strings{""});
  for (const std::string id : {"HX-2", "HX-3"}) {
    const auto colu = ask("Hx", "ExchAttachColu", id);
    EXPECT_EQ(colu.ierr, 0);
    EXPECT_EQ(colu.texts, Strings{""});
  }
  EXPECT_EQ(ask("Hx", "KValues", "HX-1").out,
            " ATTRIBUTE NOT SUPPORTED: KValues              FOR HX\n");
  EXPECT_EQ(ask("Hx", "DutyCalc", "HXR-1").out, " UNIT ID: HXR-1        IS NOT HX UNIT OP\n");
}

TEST_F(EquipmentProblem, TemaCodesGiveThreeLettersOrNotApplicable) {
  const std::vector<std::pair<std::int32_t, std::string>> cases{
      {213, "BEU"}, {111, "AES"}, {578, "DXW"}, {190, "N/A"},
      {614, "N/A"}, {284, "N/A"}, {-1, "N/A"},  {0, "N/A"}};
  for (const auto& [code, letters] : cases) {
    SCOPED_TRACE(code);
    std::array<char, 3> area{};
    EXPECT_EQ(std::string(api_access::PATEMA(code, area)), letters);
  }
}

// The attribute table of "HxRig", typed in from the unit's data model rather than from the
// reader: attribute, type (0 real, 1 integer, 2 text), unit class and where the value
// stands: H124(e) real element e of the results, IH98(e) integer element e, C(k) element k
// of the stream connections, TC(k) the temperature of stream C(k), TEMA and UNIT the type
// letters and the attached unit's identifier made from an integer element.
constexpr std::string_view kRigorousExchangerTable = R"(
UValFoul              0 36 H124(2)
UValNoFoul            0 36 H124(3)
FtFactor              0  0 H124(8)
MeanTempDiff          0  2 H124(11)
UValCalc              0 36 H124(14)
AreaCalc              0 12 H124(18)
AreaRequired          0 12 H124(17)
UAVal                 0 38 H124(28)
ExchHtDuty            0 26 H124(34)
TEMAType              2  0 TEMA(IH98(44))
TubePitch             0 10 H124(36)
TubeLen               0  9 H124(37)
TubePresDropCalc      0  5 H124(44)
TubeFoulFct           0 37 H124(46)
TubeFoulLayerThck     0 10 H124(47)
TubeSheetThck         0 10 H124(48)
TubeThermCond         0 35 H124(49)
TubeDens              0 19 H124(50)
TubeThck              0 10 H124(51)
TubePipeSched         0  0 H124(52)
TubeVel               0 14 H124(55)
TubePrnNum            0  0 H124(61)
TubeReyNum            0  0 H124(62)
TubeFilmCoeffSclFct   0  0 H124(60)
TubeFilmCoeff         0 36 H124(63)
TubeBundleDiam        0 10 H124(65)
TubeBundleWt          0  7 H124(68)
TubeWallRes           0 37 H124(69)
TubeTempIn            0  1 TC(9)
TubeTempOut           0  1 H124(72)
TubeID                0 10 H124(76)
TubeOD                0 10 H124(77)
FinRootDia            0 10 H124(83)
FinsPerInch           0  0 H124(84)
FinThermCond          0 35 H124(85)
FinHgt                0 10 H124(86)
FinThck               0 10 H124(87)
FinEffcyCalc          0  0 H124(90)
ShellTempIn           0  1 TC(3)
ShellTempOut          0  1 H124(74)
ShellID               0 10 H124(92)
UnitAreaPerShell      0 12 H124(94)
ShellFoulFct          0 37 H124(96)
ShellFoulLayerThck    0 10 H124(97)
ShellPresDropCalc     0  5 H124(101)
ShellFilmCoeffSclFct  0  0 H124(104)
ShellFilmCoeff        0 36 H124(111)
ShellFoulRqrd         0 37 H124(106)
ShellOrigFoul         0 37 H124(109)
ShellVel              0 14 H124(107)
ShellMatDens          0 19 H124(112)
MaxAreaPerShell       0 12 H124(114)
ShellReyNum           0  0 H124(110)
ShellPrnNum           0  0 H124(124)
TubeNozzleInletID     0 10 H124(140)
TubeNozzleOutletID    0 10 H124(141)
ShellNozzleInletID    0 10 H124(144)
ShellNozzleOutletID   0 10 H124(145)
BaffleSpc             0 10 H124(148)
InletBaffleSpc        0 10 H124(154)
OutletBaffleSpc       0 10 H124(155)
BaffleThck            0 10 H124(178)
BaffleCutFrac         0  0 H124(149)
PositionFlag          1  0 IH98(4)
FlowTypeFlag          1  0 IH98(14)
TubePitchFlag         1  0 IH98(23)
NumOfTubes            1  0 IH98(24)
NumOfTubePasses       1  0 IH98(25)
TubeMatCode           1  0 IH98(30)
TubeBWG               1  0 IH98(33)
FinMatCode            1  0 IH98(43)
ShellMatCode          1  0 IH98(48)
NumOfParShells        1  0 IH98(51)
NumOfSerShells        1  0 IH98(52)
NumberShellFeeds      1  0 C(1)
NumberTubeFeeds       1  0 C(7)
NumberShellProds      1  0 C(4)
NumberTubeProds       1  0 C(10)
AttachSideFlag        1  0 IH98(80)
AttachTypeFlag        1  0 IH98(81)
AttachTrayFlag        1  0 IH98(86)
AttachUnit            2  0 UNIT(IH98(82))
FinTubeFlag           1  0 IH98(22)
NumberSealStrip       1  0 IH98(45)
NoTubesInWindow       1  0 IH98(72)
NumberBaffles         0  0 H124(151)
BaffleSegmentFlag     1  0 IH98(71)
)";

struct HxRigRow {
  std::string attr;
  std::int32_t type = 0, cls = 0;
  std::string place;
};

std::vector<HxRigRow> rigorousExchangerTable() {
  std::vector<HxRigRow> rows;
  std::istringstream lines{std::string(kRigorousExchangerTable)};
  HxRigRow r;
  while (lines >> r.attr >> r.type >> r.cls >> r.place) rows.push_back(r);
  return rows;
}

// The element E of a place written PREFIX(E), or 0 for a place of another kind.
std::int32_t elementIn(const std::string& place, const std::string& prefix) {
  if (place.rfind(prefix + "(", 0) != 0) return 0;
  return std::stoi(place.substr(prefix.size() + 1));
}

// HXR-1 stores e + 0.25 at element e of H124 and 1000 + e at element e of IH98.
TEST_F(EquipmentProblem, RigorousExchangerAnswersEveryAttribute) {
  const std::vector<HxRigRow> table = rigorousExchangerTable();
  ASSERT_EQ(table.size(), 87u);
  // The reader serves the attributes of the table and no other (each name once, so that the
  // order of the comparisons does not matter).
  std::vector<std::string> names;
  for (const HxRigRow& t : table) names.push_back(t.attr);
  std::vector<std::string> served = access_tests::namesComparedBy("HxRig", "HXR-1");
  std::sort(names.begin(), names.end());
  std::sort(served.begin(), served.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(served, names);

  std::vector<Row> rows;
  for (const HxRigRow& t : table) {
    if (t.attr == "NumOfTubePasses") continue;  // the fixture stores IMISS there (below)
    if (const std::int32_t e = elementIn(t.place, "H124"); e > 0 && t.type == 0) {
      rows.push_back(stored(t.attr, "HXR-1", t.cls, e + 0.25));
    } else if (const std::int32_t k = elementIn(t.place, "IH98"); k > 0 && t.type == 1) {
      rows.push_back(Row{t.attr, "HXR-1", 1000.0 + k, 1000.0 + k, 0, 1});
    }
  }
  // A stored IMISS answers -1.
  rows.push_back(Row{"NumOfTubePasses", "HXR-1", -1, -1, 0, 1});
  rows.push_back(stored("ShellTempIn", "HXR-1", 1, 300.0));
  rows.push_back(stored("TubeTempIn", "HXR-1", 1, 320.0));
  for (const std::string attr :
       {"NumberShellFeeds", "NumberTubeFeeds", "NumberShellProds", "NumberTubeProds"}) {
    rows.push_back(Row{attr, "HXR-1", 1, 1, 0, 1});
    rows.push_back(Row{attr, "HXR-2", 0, 0, 0, 1, 1});
  }
  rows.push_back(Row{"ShellTempIn", "HXR-2", 0, 0, 1, 0, kWarning});
  expectRows("HxRig", rows);

  const auto tema = ask("HxRig", "TEMAType", "HXR-1");
  EXPECT_EQ(tema.type, 2);
  EXPECT_EQ(tema.elen, 4);
  EXPECT_EQ(tema.texts, Strings{"BEU"});
  EXPECT_EQ(ask("HxRig", "TEMAType", "HXR-2").texts, Strings{"N/A"});
  const auto attached = ask("HxRig", "AttachUnit", "HXR-1");
  EXPECT_EQ(attached.ierr, 0);
  EXPECT_EQ(attached.texts, Strings{"COMP-2"});
  const auto none = ask("HxRig", "AttachUnit", "HXR-2");
  EXPECT_EQ(none.ierr, 1);
  EXPECT_EQ(none.type, 2);
  EXPECT_EQ(none.texts, Strings{""});
  EXPECT_EQ(ask("HxRig", "Baffles", "HXR-1").out,
            " ATTRIBUTE NOT SUPPORTED: Baffles              FOR HXRIG\n");
}

}  // namespace

namespace {

// LNG-1: cell c stores 240 + 10 c, -1.0e5 c and type c; entries pass by pass: FEED -> VAP
// (cell 1), LIQ -> LIQ and DRY -> stream 77 (cell 2), one beyond the lists (cell 3).
TEST_F(EquipmentProblem, LngExchangerAnswersEveryAttribute) {
  expectRows("LngHx", {
                          stored("OverallDuty", "LNG-1", 26, -1.0e6),
                          stored("ZoneMITA", "LNG-1", 2, 2.5),
                          stored("ZoneUA", "LNG-1", 38, 5.0e4),
                          stored("ZoneLMTD", "LNG-1", 2, 3.0),
                          Row{"NumberOfCells", "LNG-1", 3, 3, 0, 1},
                          Row{"NumberHotFeeds", "LNG-1", 2, 2, 0, 1},
                          Row{"NumberColdFeeds", "LNG-1", 1, 1, 0, 1},
                      });
  struct Cells {
    std::string attr;
    std::int32_t cls;
    std::vector<double> values;  // the first three entries
    std::int32_t ierr = 0;
  };
  const std::vector<Cells> cells{
      {"CellInletTempCalc", 1, {300.0, 320.0, 300.0}},
      {"CellOutletTempCalc", 1, {250.0, 260.0, 260.0}},
      {"CellInletPresCalc", 4, {5000.0, 7000.0, 5000.0}},
      // The third entry's outlet, stream 77, is not found.
      {"CellOutletPresCalc", 4, {3000.0, 7000.0, 0.0}, api_access::kZeroRateWarning},
      {"CellDutyCalc", 26, {-1.0e5, -2.0e5, -2.0e5}},
  };
  for (const Cells& c : cells) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(c.attr + " in set " + std::to_string(set));
      const auto a = ask("LngHx", c.attr, "LNG-1", set);
      EXPECT_EQ(a.ierr, c.ierr);
      EXPECT_EQ(a.count, 3);
      EXPECT_EQ(a.iucls, c.cls);
      for (std::size_t k = 0; k < 3; ++k) {
        // A missing outlet stream gives 0.0 in every set.
        const double v = c.values[k];
        const double expected = set == 1 || v == 0.0 ? v : equipment_tests::set5(c.cls, v);
        EXPECT_NEAR(a.reals[k], expected, 1e-7 * std::abs(expected) + 1e-4);
      }
    }
  }
  const auto types = ask("LngHx", "CellType", "LNG-1");
  EXPECT_EQ(types.type, 1);
  EXPECT_EQ(types.integers, (Ints{1, 2, 2}));
  EXPECT_EQ(ask("LngHx", "Cells", "LNG-1").out,
            " ATTRIBUTE NOT SUPPORTED: Cells                FOR LNGHX\n");
}

// A stream an entry names that is not found gives 0.0 for what needs it, with the warning
// status; what needs no stream (the outlet temperature and duty) answers as usual.
TEST_F(EquipmentProblem, LngExchangerStreamNotFoundAnswersWithTheWarning) {
  for (const std::int32_t set : {1, 5}) {
    SCOPED_TRACE("set " + std::to_string(set));
    const auto outlet = ask("LngHx", "CellOutletPresCalc", "LNG-1", set);
    EXPECT_EQ(outlet.ierr, api_access::kZeroRateWarning);
    ASSERT_EQ(outlet.count, 3);
    EXPECT_EQ(outlet.reals[2], 0.0);
    EXPECT_EQ(ask("LngHx", "CellOutletTempCalc", "LNG-1", set).ierr, 0);
    EXPECT_EQ(ask("LngHx", "CellInletPresCalc", "LNG-1", set).ierr, 0);
  }
}

TEST_F(EquipmentProblem, LngExchangerCapsItsEntriesAtFifty) {
  EXPECT_EQ(ask("LngHx", "NumberOfCells", "LNG-2").integers, Ints{60});
  const auto t = ask("LngHx", "CellInletTempCalc", "LNG-2");
  ASSERT_EQ(t.count, 50);
  EXPECT_EQ(t.reals[49], 300.0);
  EXPECT_EQ(ask("LngHx", "CellType", "LNG-2").integers.back(), 50);
}

}  // namespace
