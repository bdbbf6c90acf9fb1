// Whole-command tests of `tavril-bank export`: the demo databank's points equal the published tables it
// was typed from (JSON read back with nlohmann-json; CSV lines compared as text), and texts that came
// from elsewhere are escaped for JSON and quoted for CSV.
#include <nlohmann/json.hpp>

#include "tools/thermoml_support.h"

namespace banktest {
namespace {

using nlohmann::json;

struct Exported {
  json data;
  std::string csv;
};

Exported exportOf(const ScratchDir& dir, const fs::path& bank) {
  const RunResult r = runBank("export " + q(bank) + " --csv " + q(dir / "out.csv") + " --json " + q(dir / "out.json"), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  Exported e;
  e.data = json::parse(readText(dir / "out.json"));
  e.csv = readText(dir / "out.csv");
  return e;
}

/// The data sets of one databank, in their order.
std::vector<json> setsOf(const json& data, const std::string& bank) {
  std::vector<json> out;
  for (const json& s : data.at("datasets")) {
    if (s.at("databank") == bank) out.push_back(s);
  }
  return out;
}

// Rieder, R. M.; Thompson, A. R., Ind. Eng. Chem. 41 (1949) 2905-2908: T/K, x1, y1 (ethanol).
const double kRieder[34][3] = {
    {372.45, 0.0028, 0.032}, {370.05, 0.0118, 0.113}, {369.15, 0.0137, 0.157}, {369.15, 0.0144, 0.135},
    {368.75, 0.0176, 0.156}, {367.95, 0.0222, 0.186}, {366.95, 0.0246, 0.212}, {366.65, 0.0302, 0.231},
    {366.05, 0.0331, 0.248}, {363.65, 0.0519, 0.318}, {363.65, 0.0530, 0.314}, {362.55, 0.0625, 0.339},
    {361.55, 0.0673, 0.370}, {361.75, 0.0715, 0.362}, {360.35, 0.0871, 0.406}, {358.55, 0.126, 0.468},
    {357.65, 0.143, 0.487},  {357.15, 0.172, 0.505},  {356.55, 0.206, 0.530},  {356.15, 0.210, 0.527},
    {355.45, 0.255, 0.552},  {355.15, 0.284, 0.567},  {354.55, 0.321, 0.586},  {354.65, 0.324, 0.586},
    {354.35, 0.345, 0.591},  {354.05, 0.405, 0.614},  {353.65, 0.430, 0.626},  {353.35, 0.449, 0.633},
    {353.15, 0.506, 0.661},  {352.65, 0.545, 0.673},  {351.95, 0.663, 0.733},  {351.65, 0.735, 0.776},
    {351.55, 0.804, 0.815},  {351.45, 0.917, 0.906}};
// Pemberton, R. C.; Mash, C. J., J. Chem. Thermodyn. 10 (1978) 867-888, 303.15 K: x1, y1, P/kPa.
const double kPemberton[23][3] = {
    {0.00435, 0.0412, 4.413}, {0.01524, 0.1280, 4.803}, {0.02727, 0.2043, 5.203}, {0.04633, 0.2975, 5.781},
    {0.06783, 0.3753, 6.386}, {0.10991, 0.4743, 7.329}, {0.17111, 0.5479, 8.189}, {0.24688, 0.5907, 8.723},
    {0.32385, 0.6194, 9.085}, {0.38655, 0.6406, 9.303}, {0.41758, 0.6508, 9.403}, {0.50492, 0.6797, 9.663},
    {0.58087, 0.7087, 9.869}, {0.63434, 0.7329, 9.999}, {0.72455, 0.7810, 10.199}, {0.80840, 0.8337, 10.341},
    {0.85785, 0.8705, 10.394}, {0.89064, 0.8979, 10.427}, {0.89934, 0.9056, 10.435}, {0.92444, 0.9284, 10.445},
    {0.95370, 0.9556, 10.457}, {0.97315, 0.9739, 10.467}, {0.98153, 0.9819, 10.473}};

TEST(BankExport, DemoPointsEqualThePublishedTables) {
  ScratchDir dir;
  const fs::path bank = dir / "demo";
  ASSERT_EQ(runBank("build " + q(kDemoSource) + " " + q(bank), dir.path()).status, 0);
  const Exported e = exportOf(dir, bank);

  const auto vle = setsOf(e.data, "VLE");
  ASSERT_EQ(vle.size(), 2u);
  EXPECT_EQ(vle[0].at("number"), 1);
  EXPECT_EQ(vle[0].at("kind"), 2);
  EXPECT_EQ(vle[0].at("components"),
            json::parse(R"([{"ddb": 2, "alias": "ETHANOL", "name": "ETHANOL", "cas": "64-17-5", "formula": "C2H6O"},
                            {"ddb": 1, "alias": "WATER", "name": "WATER", "cas": "7732-18-5", "formula": "H2O"}])"));
  EXPECT_EQ(vle[0].at("reference"), json::parse(R"({"text": "RIEDER R.M., THOMPSON A.R., IND. ENG. CHEM. 41 (1949) 2905-2908",
                                                      "doi": null})"));
  ASSERT_EQ(vle[0].at("points").size(), 34u);
  for (std::size_t i = 0; i < 34; ++i) {
    SCOPED_TRACE("Rieder and Thompson point " + std::to_string(i + 1));
    const json& p = vle[0].at("points")[i];
    // Stored as t in degC and x, y of ethanol: exported as the published T/K and fractions, water's by difference.
    EXPECT_EQ(p.at("T_K").get<double>(), kRieder[i][0]);
    EXPECT_EQ(p.at("P_kPa").get<double>(), 101.325);
    EXPECT_EQ(p.at("x")[0].get<double>(), kRieder[i][1]);
    EXPECT_EQ(p.at("y")[0].get<double>(), kRieder[i][2]);
    EXPECT_NEAR(p.at("x")[0].get<double>() + p.at("x")[1].get<double>(), 1.0, 1e-12);
    EXPECT_NEAR(p.at("y")[0].get<double>() + p.at("y")[1].get<double>(), 1.0, 1e-12);
    EXPECT_TRUE(p.at("value").is_null() && p.at("unit").is_null());
  }
  ASSERT_EQ(vle[1].at("points").size(), 23u);
  for (std::size_t i = 0; i < 23; ++i) {
    SCOPED_TRACE("Pemberton and Mash point " + std::to_string(i + 1));
    const json& p = vle[1].at("points")[i];
    EXPECT_EQ(p.at("T_K").get<double>(), 303.15);
    EXPECT_EQ(p.at("x")[0].get<double>(), kPemberton[i][0]);
    EXPECT_EQ(p.at("y")[0].get<double>(), kPemberton[i][1]);
    // The demo stores these pressures in mmHg rounded to 0.001 mmHg (0.00013 kPa).
    EXPECT_NEAR(p.at("P_kPa").get<double>(), kPemberton[i][2], 1.4e-4);
  }

  // Letcher and Siswana, 298.2 K: 1-butanol 0.019 (water-rich phase) and 0.488 (organic phase); the
  // demo stores water's mole percent, 98.1 and 51.2.
  const auto lle = setsOf(e.data, "LLE");
  ASSERT_EQ(lle.size(), 1u);
  EXPECT_EQ(lle[0].at("points"), json::parse(R"([{"T_K": 298.2, "P_kPa": null, "x": null, "y": null,
      "phases": [{"phase": 1, "x": [0.981, 0.019]}, {"phase": 2, "x": [0.512, 0.488]}], "value": null, "unit": null}])"));

  // Segovia et al., 298.15 K: x1 = 0.219, HE = 126.4 J/mol.
  const auto he = setsOf(e.data, "HE");
  ASSERT_EQ(he.size(), 1u);
  EXPECT_EQ(he[0].at("points"), json::parse(R"([{"T_K": 298.15, "P_kPa": null, "x": [0.219, 0.781], "y": null,
                                                  "value": 126.4, "unit": "J/mol"}])"));

  // Activity coefficients at infinite dilution in water: ethanol 3.77 (298.15 K), acetone 7.62
  // (298.01 K), toluene 8976 (288.15 K).
  const auto act = setsOf(e.data, "ACT");
  ASSERT_EQ(act.size(), 3u);
  const double kGamma[3][2] = {{298.15, 3.77}, {298.01, 7.62}, {288.15, 8976}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("ACT data set " + std::to_string(i + 1));
    const json& p = act[i].at("points").at(0);
    EXPECT_EQ(p.at("T_K").get<double>(), kGamma[i][0]);
    EXPECT_EQ(p.at("value").get<double>(), kGamma[i][1]);
    EXPECT_EQ(p.at("x"), json::parse("[1, 0]"));
  }

  // Murray and Riley, carbon dioxide at 1 atm = 101.325 kPa partial pressure: x1 = 13.31e-4 (274.19 K),
  // 6.099e-4 (298.15 K), 4.805e-4 (308.15 K).
  const auto gle = setsOf(e.data, "GLE");
  ASSERT_EQ(gle.size(), 1u);
  EXPECT_EQ(gle[0].at("quantity"), 12);
  EXPECT_EQ(gle[0].at("points"), json::parse(R"([
      {"T_K": 274.19, "P_kPa": 101.325, "x": [0.001331, 0.998669], "y": null, "value": 0.001331, "unit": "mole fraction"},
      {"T_K": 298.15, "P_kPa": 101.325, "x": [0.0006099, 0.9993901], "y": null, "value": 0.0006099, "unit": "mole fraction"},
      {"T_K": 308.15, "P_kPa": 101.325, "x": [0.0004805, 0.9995195], "y": null, "value": 0.0004805, "unit": "mole fraction"}])"));
  EXPECT_EQ(setsOf(e.data, "CPE").at(0).at("points").at(0).at("unit"), "J/(mol K)");

  // CSV: the same points; the reference holds commas and is quoted; lines end CRLF; LLE has a line per
  // phase of a point.
  const std::string header =
      "databank,number,kind,point,phase,component1,component2,cas1,cas2,T_K,P_kPa,x1,x2,y1,y2,value,unit,reference,doi\r\n";
  ASSERT_EQ(e.csv.substr(0, header.size()), header);
  for (const std::string line : {
           "VLE,1,2,1,,ETHANOL,WATER,64-17-5,7732-18-5,372.45,101.325,0.0028,0.9972,0.032,0.968,,,"
           "\"RIEDER R.M., THOMPSON A.R., IND. ENG. CHEM. 41 (1949) 2905-2908\",\r\n",
           "LLE,1,,1,1,WATER,1-BUTANOL,7732-18-5,71-36-3,298.2,,0.981,0.019,,,,,"
           "\"LETCHER T.M., SISWANA P.M., FLUID PHASE EQUILIB. 74 (1992) 203\",\r\n",
           "LLE,1,,1,2,WATER,1-BUTANOL,7732-18-5,71-36-3,298.2,,0.512,0.488,,,,,"
           "\"LETCHER T.M., SISWANA P.M., FLUID PHASE EQUILIB. 74 (1992) 203\",\r\n",
           "HE,1,0,1,,CYCLOHEXANE,N-HEXANE,110-82-7,110-54-3,298.15,,0.219,0.781,,,126.4,J/mol,"
           "\"SEGOVIA J.J. ET AL., J. CHEM. THERMODYN. 41 (2009) 759\",\r\n",
       }) {
    EXPECT_NE(e.csv.find(line), std::string::npos) << line;
  }
  // One line per point: 34 + 23 VLE, 2 LLE (one point, two phases), 1 HE, 3 ACT, 3 GLE, 3 CPE.
  EXPECT_EQ(std::count(e.csv.begin(), e.csv.end(), '\n'), 1 + 34 + 23 + 2 + 1 + 3 + 3 + 3);
}

TEST(BankExport, TextsFromElsewhereAreEscapedAndQuoted) {
  ScratchDir dir;
  const fs::path bank = build(dir,
                              "components:\n"
                              "  - {ddb: 1, alias: 'A\"B\\C', name: PLAIN}\n"
                              "  - {ddb: 2, alias: 'X,Y', name: OTHER}\n"
                              "journals: [{number: 1, name: \"J.\"}]\n"
                              "he:\n"
                              "  references: [{number: 1, journal: 1, text: \"SOMEONE@ 1 (2000) 2 DOI 10.1000/a\\\"b\"}]\n"
                              "  datasets: [{components: [1, 2], temperature: 25, reference: 1, points: [[0.5, 1.0]]}]\n");
  // A component list written elsewhere: a control character, an e with an acute accent in UTF-8 and a
  // byte that is no UTF-8 (read as U+FFFD, as the report reads it), in the name of DDB number 1
  // (columns 45-92).
  std::string list = readText(bank / "complist.txt");
  list.replace(44, 7, std::string("N\x01\xc3\xa9\xff\"<", 7));
  writeText(bank / "complist.txt", list);
  const Exported e = exportOf(dir, bank);
  const json& set = e.data.at("datasets").at(0);
  EXPECT_EQ(set.at("components")[0].at("alias"), "A\"B\\C");
  EXPECT_EQ(set.at("components")[0].at("name"), "N\x01\xc3\xa9\xef\xbf\xbd\"<");
  EXPECT_EQ(set.at("reference").at("doi"), "10.1000/a\"b");
  const std::string text = readText(dir / "out.json");
  EXPECT_NE(text.find(R"("name": "N\u0001\u00e9\ufffd\"<")"), std::string::npos) << text;
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80 && (c >= 0x20 || c == '\n'); }));
  EXPECT_NE(e.csv.find("HE,1,0,1,,\"A\"\"B\\C\",\"X,Y\","), std::string::npos) << e.csv;
  EXPECT_NE(e.csv.find(",0.5,0.5,,,1,J/mol,\"SOMEONE, J. 1 (2000) 2 DOI 10.1000/a\"\"b\",\"10.1000/a\"\"b\"\r\n"), std::string::npos) << e.csv;
}

/// The records of a CSV file as Python's csv module reads them (a reader as the users' scripts use).
json csvRecords(const ScratchDir& dir, const fs::path& csv) {
  const std::string cmd = "python3 -c 'import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\")))))' " +
                          q(csv) + " >" + q(dir / "records.json");
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return json::parse(readText(dir / "records.json"));
}

// Files written elsewhere may hold a line end in a text (here a carriage return in an alias, a line feed
// in the reference and its DOI): the fields holding it are quoted, so every point stays one record.
TEST(BankExport, LineEndsInTextsStayInsideTheirCsvRecord) {
  ScratchDir dir;
  const fs::path bank = build(dir,
                              "components:\n  - {ddb: 1, alias: AAA}\n  - {ddb: 2, alias: BBB}\n"
                              "journals: [{number: 1, name: \"J.\"}]\n"
                              "he:\n"
                              "  references: [{number: 1, journal: 1, text: \"SOMEONE@ 1 (2000) 2 DOI 10.1000/a_b\"}]\n"
                              "  datasets: [{components: [1, 2], temperature: 25, reference: 1, points: [[0.5, 1.0], [0.6, 1.5]]}]\n");
  std::string ref = readText(bank / "he.ref");
  ref[ref.find('_')] = '\n';
  writeText(bank / "he.ref", ref);
  std::string list = readText(bank / "complist.txt");
  list[list.find("AAA") + 1] = '\r';
  writeText(bank / "complist.txt", list);
  const Exported e = exportOf(dir, bank);
  EXPECT_EQ(e.data.at("datasets").at(0).at("components").at(0).at("alias"), "A\rA");
  EXPECT_EQ(e.data.at("datasets").at(0).at("reference").at("doi"), "10.1000/a\nb");

  const json records = csvRecords(dir, dir / "out.csv");
  ASSERT_EQ(records.size(), 3u) << e.csv;  // the header and two points
  for (const json& r : records) EXPECT_EQ(r.size(), records[0].size()) << r;
  const std::size_t reference = records[0].size() - 2, doi = records[0].size() - 1;
  ASSERT_EQ(records[0][5], "component1");
  ASSERT_EQ(records[0][reference], "reference");
  for (std::size_t k = 1; k < records.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    EXPECT_EQ(records[k][3], std::to_string(k));
    EXPECT_EQ(records[k][5], "A\rA");
    EXPECT_EQ(records[k][reference], "SOMEONE, J. 1 (2000) 2 DOI 10.1000/a\nb");
    EXPECT_EQ(records[k][doi], "10.1000/a\nb");
  }
}

TEST(BankExport, FailuresAreOneLineAndWriteNothing) {
  ScratchDir dir;
  RunResult r = runBank("export " + q(dir / "missing") + " --csv " + q(dir / "out.csv"), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavril-bank: cannot open " + (dir / "missing" / "TAVRIL.NAM").string() + "\n");
  r = runBank("export " + q(dir.path()), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavril-bank: export needs --csv FILE or --json FILE\n");
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

}  // namespace
}  // namespace banktest
