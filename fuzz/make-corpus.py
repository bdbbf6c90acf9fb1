#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds come from the program's own material: the layouts written in src/ (layout target), the files of
the demo databank built from examples/demo/demo.yaml (readers target), the demo's scripted answers
plus a session that searches every databank (session target), the ThermoML files of the tests
(ThermoML target), and the demo source, the complete examples of docs/databank-source.md and sources
with units and deliberate faults (source target).

    fuzz/make-corpus.py PATH/TO/tavril-bank
"""
import hashlib
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"


def part(data: bytes) -> bytes:
    data = data[:0xFFFF]
    return struct.pack("<H", len(data)) + data


def save(target: str, data: bytes) -> None:
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def layout_seeds() -> None:
    literal = re.compile(r'Layout\s+\w+\("((?:[^"\\]|\\.)*)"\)')
    notations = set()
    for source in sorted((ROOT / "src").rglob("*.cpp")):
        for m in literal.finditer(source.read_text()):
            notations.add(m.group(1).replace('\\"', '"'))
    for n in sorted(notations)[:120]:
        text = n.encode()
        # format: an integer, a real and a text value; read: a line of digits and letters.
        values = b"\x00" + struct.pack("<q", 12345) + b"\x01" + struct.pack("<d", -0.125) + b"\x02\x05WATER"
        save("fuzz_layout", b"\x00" + part(text) + values * 3)
        save("fuzz_layout", b"\x01" + part(text) + b"  12 3.5E2 ABCDEFGHIJ  -7   0.25")
    # run-time layouts: kind, nx, flags, set count, count, values
    for kind in (1, 5, 7, 9):
        save("fuzz_layout", b"\x02" + struct.pack("<q", kind) + bytes([kind % 3, 3, 1, 4]) +
             b"\x01" + struct.pack("<d", 78.3) + b"\x02\x04X1  ")


def reader_seeds(bank: pathlib.Path) -> None:
    def f(name: str) -> bytes:
        p = bank / name
        return p.read_bytes() if p.exists() else b""
    params = bytes([2, 11, 0, 1, 0, 1, 0, 1, 0, 1]) + struct.pack("<q", 5)
    for selector, prefix in ((0, "vle"), (5, "lle"), (6, "he"), (7, "cpe"), (8, "gle")):
        save("fuzz_readers", bytes([selector]) + part(f(prefix + ".ptr")) + part(f(prefix + ".dat")) + params)
    save("fuzz_readers", b"\x01" + part(f("pure.dat")[1056 * 2:1056 * 3]) + f("pure.dat"))
    save("fuzz_readers", b"\x02" + f("complist.txt"))
    save("fuzz_readers", b"\x03" + part(f("vle.ref")) + part(f("journal.dat")) + struct.pack("<qq", 1, 2))
    save("fuzz_readers", b"\x04" + f("cmpprop.dat"))
    answers = {"vle": b"ALL\n", "lle": b"ALL\n", "he": b"ALL\n", "act": b"ALL\nALL\nALL\nN\n",
               "gle": b"ALL\n", "cpe": b"ALL\n"}
    for selector, prefix in enumerate(("vle", "lle", "he", "act", "gle", "cpe"), start=9):
        data = bytes([selector]) + part(f(prefix + ".sys")) + part(f(prefix + ".ptr"))
        if prefix != "act":
            data += part(f(prefix + ".dat"))
        save("fuzz_readers", data + answers[prefix])


ALL_BANKS = ["3", "1", "2", "4", "5", "6", "7", "8", "10", "11", "", "N",
             "1", "", "", "", "", "", "", "ALL", "Y",
             "2", "", "", "", "", "", "", "ALL", "Y",
             "3", "", "", "", "", "ALL", "Y",
             "4", "", "", "", "ALL", "ALL", "ALL", "N", "Y",
             "5", "", "", "", "", "", "", "ALL", "Y",
             "6", "", "", "", "", "ALL", "N", "N", "N"]


def session_seeds() -> None:
    save("fuzz_session", (ROOT / "examples" / "demo" / "answers.txt").read_bytes())
    save("fuzz_session", ("\n".join(ALL_BANKS) + "\n").encode())
    save("fuzz_session", b"1\nMETH?\n\n2\n?OL\n1 2\n\nN\n1\n\n\n\n\nALL\nN\nY\n1\nY\n2\nN\nY\n")
    save("fuzz_session", b"3\n1\n14\n2\n\nY\n5\nH2O\n\n0\n3\n24\n60\n\n\nX\nN\n")


def thermoml_seeds() -> None:
    for f in sorted((ROOT / "tests" / "tools" / "thermoml").glob("*.xml")):
        save("fuzz_thermoml", f.read_bytes())


SOURCES = [
    # Units on every kind of field, columns in another order, a point with a unit of its own.
    """components:
  - {ddb: 1, alias: WATER, tc: 647.14 K, pc: 22.048 MPa, vc: 0.056 m3/kmol,
     antoine1: {a: 7.99074, b: 1687.537, c: 230.170, tmin: 0, tmax: 200},
     property: {mw: 18.015 kg/kmol, tc: 373.99 degC, pc: 22.048 MPa}}
  - {ddb: 2, alias: ETHANOL, antoine1: {a: 8.21185, b: 1648.220, c: 230.918, tmin: 3, tmax: 96}}
journals: [{number: 1, name: J}]
vle:
  references: [{number: 1, journal: 1, text: "A@ 1"}]
  datasets:
    - {components: [2, 1], kind: 1, fixed: 30 degC, reference: 1, columns: [P/kPa, x1/%, y1], points: [[10.473, 98.153, 0.9819]]}
    - {components: [2, 1], kind: 9, reference: 1, columns: [x1, y1, T/degF, P/atm], points: [[0.5, 0.6, 212, 1]]}
    - {components: [2, 1], kind: 7, fixed: 303.15 K, reference: 1, columns: [y1, P/Torr], points: [[0.5, 70]]}
lle:
  datasets:
    - {components: [1, 2], pressure: 760 mmHg, columns: [t/K, phases/1],
       points: [{mask: 3, t: 298.2, phases: [[0.981], [0.512]]}, {mask: 1, t: 30 degC, phases: [[0.999]]}]}
he:
  datasets:
    - {components: [1, 2], temperature: 298.15 K, pressure: 101.325 kPa, columns: [HE/kJ/mol, x1], points: [[0.1264, 0.219]]}
cpe:
  datasets:
    - {components: [1, 2], temperature: 77 degF, pressure: 1 bar, columns: [x1, CPE/cal/(mol K)], points: [[0.5, -0.25]]}
act:
  datasets:
    - {components: [1, 2], t: 298.01 K, gamma: 7.62}
gle:
  datasets:
    - {components: [2, 1], kind: 31, quantity: 22, punit: 4, tunit: 1, fixed: 298.15 K, columns: [P/bar, Y1/MPa], points: [[1, 0.5]]}
    - {components: [2, 1], kind: 12, quantity: 12, tunit: 2, columns: [T, Y1/%, Z1/%], points: [[300, 0.05, 99]]}
""",
    # Faults on purpose: overrides, a cut file, codes the program does not interpret.
    """deliberate_faults: true
components: [{ddb: 1, alias: A}, {ddb: 2, alias: b}, {ddb: 3}]
pure_count: 2
vle:
  count: 1
  datasets:
    - {components: [1, 2], kind: 12, fixed: .nan, points: [[1.7, -0.4, 5]], header: {nc: 3}, system: {points: 9}}
    - {components: [1, 1], kind: 6, pointer: 0, points: []}
lle:
  datasets:
    - {components: [1, 2], nphase: 2, pointer: 4, points: [{mask: 0, t: 1}, {mask: 7, t: 2, phases: [[1], [2]]}]}
gle:
  datasets:
    - {components: [1, 2], kind: 65, quantity: 13, punit: 9, points: [[1, 2]]}
truncate: {vle.sys: 1, pure.dat: {bytes: 100}}
""",
]


def source_seeds() -> None:
    save("fuzz_source", (ROOT / "examples" / "demo" / "demo.yaml").read_bytes())
    doc = (ROOT / "docs" / "databank-source.md").read_text()
    for block in re.findall(r"\n```yaml\n(.*?\n)```\n", doc, re.S):
        save("fuzz_source", block.encode())
    for source in SOURCES:
        save("fuzz_source", source.encode())


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target in ("fuzz_layout", "fuzz_readers", "fuzz_session", "fuzz_thermoml", "fuzz_source"):
        shutil.rmtree(CORPUS / target, ignore_errors=True)
    with tempfile.TemporaryDirectory() as tmp:
        bank = pathlib.Path(tmp) / "demo"
        subprocess.run([sys.argv[1], "build", str(ROOT / "examples" / "demo" / "demo.yaml"), str(bank)],
                       check=True, stdout=subprocess.DEVNULL)
        reader_seeds(bank)
    layout_seeds()
    session_seeds()
    thermoml_seeds()
    source_seeds()


if __name__ == "__main__":
    main()
