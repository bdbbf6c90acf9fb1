#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds come from the program's own material: the layouts written in src/ (layout target), the files of
the demo databank built from examples/demo/demo.yaml (readers target), the demo's scripted answers
plus a session that searches every databank (session target), and the ThermoML files of the tests
(ThermoML target).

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


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target in ("fuzz_layout", "fuzz_readers", "fuzz_session", "fuzz_thermoml"):
        shutil.rmtree(CORPUS / target, ignore_errors=True)
    with tempfile.TemporaryDirectory() as tmp:
        bank = pathlib.Path(tmp) / "demo"
        subprocess.run([sys.argv[1], "build", str(ROOT / "examples" / "demo" / "demo.yaml"), str(bank)],
                       check=True, stdout=subprocess.DEVNULL)
        reader_seeds(bank)
    layout_seeds()
    session_seeds()
    thermoml_seeds()


if __name__ == "__main__":
    main()
