#!/usr/bin/env bash
# Import benchmark: builds the release tavril-bank, writes one ThermoML file of 20,000 data blocks
# (9,000 isobaric VLE equilibria of one binary, each published as two blocks at its own pressure: the
# boiling temperatures and the vapour compositions, as archive files spread them; and 2,000 blocks of
# one compound's vapour pressures, which no databank holds as data) and times
# `tavril-bank import FILE -o SOURCE.yaml` on it, with its peak memory.
#
#   bench/import.sh [--blocks N] [--runs N] [--keep DIR]
#
# The numbers in the file are made up to give well-formed equilibria of the right shape; they are
# not data. --keep DIR keeps the file and the source in DIR; otherwise a temporary directory is used
# and removed at the end. Needs python3 and GNU time (/usr/bin/time, Debian package time).
set -euo pipefail

blocks=20000
runs=3
keep=""
while (($#)); do
  case "$1" in
    --blocks) blocks="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "import.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -x /usr/bin/time ]] || { echo "import.sh: /usr/bin/time is missing (Debian: time)" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target tavril-bank >/dev/null

source "$root/bench/work_dir.sh"
useWorkDir "$keep"

python3 - "$work/many.xml" "$blocks" <<'PY'
import sys
path, blocks = sys.argv[1], int(sys.argv[2])
out = open(path, "w")
w = out.write
w('<?xml version="1.0" encoding="UTF-8"?>\n<DataReport xmlns="http://www.iupac.org/namespaces/ThermoML">\n')
w('<Version><nVersionMajor>4</nVersionMajor><nVersionMinor>0</nVersionMinor></Version><Citation><eType>journal</eType><sAuthor>Bench, A.</sAuthor><sPubName>Bench J.</sPubName><yrPubYr>2000</yrPubYr></Citation>\n')
for n, name, formula in ((1, "ethanol", "C2H6O"), (2, "water", "H2O")):
    w(f'<Compound><RegNum><nOrgNum>{n}</nOrgNum></RegNum><sCommonName>{name}</sCommonName>'
      f'<sFormulaMolec>{formula}</sFormulaMolec></Compound>\n')
def block(pressure, prop, values):
    group, of, phase = prop
    w('<PureOrMixtureData><Component><RegNum><nOrgNum>1</nOrgNum></RegNum></Component>'
      '<Component><RegNum><nOrgNum>2</nOrgNum></RegNum></Component>')
    w(f'<Property><nPropNumber>1</nPropNumber><Property-MethodID><PropertyGroup>{group}</PropertyGroup>{of}</Property-MethodID>'
      f'<PropPhaseID><ePropPhase>{phase}</ePropPhase></PropPhaseID><ePresentation>Direct value, X</ePresentation></Property>')
    w('<PhaseID><ePhase>Liquid</ePhase></PhaseID><PhaseID><ePhase>Gas</ePhase></PhaseID>')
    w('<Constraint><nConstraintNumber>1</nConstraintNumber><ConstraintID><ConstraintType><ePressure>Pressure, kPa</ePressure>'
      f'</ConstraintType></ConstraintID><nConstraintValue>{pressure}</nConstraintValue><nConstrDigits>6</nConstrDigits></Constraint>')
    w('<Variable><nVarNumber>1</nVarNumber><VariableID><VariableType><eComponentComposition>Mole fraction'
      '</eComponentComposition></VariableType><RegNum><nOrgNum>1</nOrgNum></RegNum></VariableID>'
      '<VarPhaseID><eVarPhase>Liquid</eVarPhase></VarPhaseID></Variable>')
    for x, v in values:
        w(f'<NumValues><VariableValue><nVarNumber>1</nVarNumber><nVarValue>{x}</nVarValue><nVarDigits>3</nVarDigits></VariableValue>'
          f'<PropertyValue><nPropNumber>1</nPropNumber><nPropValue>{v}</nPropValue><nPropDigits>5</nPropDigits></PropertyValue></NumValues>')
    w('</PureOrMixtureData>\n')
boiling = ('<VaporPBoilingTAzeotropTandP><ePropName>Boiling temperature at pressure P, K</ePropName><eMethodName>Ebulliometric method (Recirculating still)</eMethodName></VaporPBoilingTAzeotropTandP>',
           '', 'Liquid')
vapour = ('<CompositionAtPhaseEquilibrium><ePropName>Mole fraction</ePropName><eMethodName>Chromatography</eMethodName></CompositionAtPhaseEquilibrium>',
          '<RegNum><nOrgNum>1</nOrgNum></RegNum>', 'Gas')
xs = (0.1, 0.3, 0.5, 0.7, 0.9)
def pure(i):
    w('<PureOrMixtureData><Component><RegNum><nOrgNum>1</nOrgNum></RegNum></Component>'
      '<Property><nPropNumber>1</nPropNumber><Property-MethodID><PropertyGroup><VaporPBoilingTAzeotropTandP>'
      '<ePropName>Vapor or sublimation pressure, kPa</ePropName><eMethodName>Closed cell (Static) method</eMethodName>'
      '</VaporPBoilingTAzeotropTandP></PropertyGroup></Property-MethodID>'
      '<PropPhaseID><ePropPhase>Liquid</ePropPhase></PropPhaseID><ePresentation>Direct value, X</ePresentation></Property>'
      '<PhaseID><ePhase>Liquid</ePhase></PhaseID><PhaseID><ePhase>Gas</ePhase></PhaseID>'
      '<Variable><nVarNumber>1</nVarNumber><VariableID><VariableType><eTemperature>Temperature, K</eTemperature>'
      '</VariableType></VariableID><VarPhaseID><eVarPhase>Liquid</eVarPhase></VarPhaseID></Variable>')
    for k in range(5):
        w(f'<NumValues><VariableValue><nVarNumber>1</nVarNumber><nVarValue>{300 + 10 * k + i * 0.001:.3f}</nVarValue>'
          f'<nVarDigits>6</nVarDigits></VariableValue><PropertyValue><nPropNumber>1</nPropNumber>'
          f'<nPropValue>{10 + 8 * k}</nPropValue><nPropDigits>3</nPropDigits></PropertyValue></NumValues>')
    w('</PureOrMixtureData>\n')
pairs = blocks * 9 // 20
for i in range(pairs):
    p = f"{20 + i * 0.01:.2f}"
    block(p, boiling, [(x, f"{370 - 15 * x + i * 0.001:.3f}") for x in xs])
    block(p, vapour, [(x, f"{min(0.99, x + 0.1):.2f}") for x in xs])
for i in range(blocks - 2 * pairs):
    pure(i)
out.write('</DataReport>\n')
PY
ls -l "$work/many.xml" | awk '{printf "file: %s bytes, %s blocks\n", $5, '"$blocks"'}'
for ((i = 1; i <= runs; i++)); do
  rm -f "$work/many.yaml"
  /usr/bin/time -f "run $i: %e s, %M KB peak" build/release/tavril-bank import "$work/many.xml" -o "$work/many.yaml" >"$work/import.out"
done
tail -1 "$work/import.out"
