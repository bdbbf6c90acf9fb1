#!/usr/bin/env python3
"""Works out the consistency tests of the two published ethanol-water sets in data/ethanol_water.inp
(Rieder and Thompson 1949, isobaric at 760 mmHg; Pemberton and Mash 1978, isothermal at 303.15 K),
independently of tavril-report, with the Python standard library only. Prints the figures that
tests/tools/report/consistency_test.cpp expects, for the sets as published, with every y raised by 0.03,
and with the temperatures given in kelvin where the file says degrees Celsius.

    python3 tests/tools/report/consistency_reference.py

Method (as the tests describe it): gamma_i = y_i P / (x_i Psat_i(T)) with Psat from the file's PLXANT
constants (ln P[Torr] = C1 + C2/(T[degC] + C3)); areas of ln(gamma1/gamma2) over x1 by the trapezoid
rule, split where a trapezoid crosses zero; a Redlich-Kister expansion of GE/RT with four terms fitted by
Gauss-Newton steps (Jacobian by central differences, normal equations by Gaussian elimination) to the
pressures or, through bubble temperatures found by bisection, to the temperatures.
"""
import math
import os
import re
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
MMHG = 133.322387415          # Pa
TORR = 101325.0 / 760.0       # Pa


def read_file(path):
    text = open(path).read()
    # PLXANT blocks: "PVAL  Ck" followed by nine numbers over three lines joined by "&".
    joined = re.sub(r"&\s*\n\s*", " ", text)
    plxant = {}
    for m in re.finditer(r"PVAL\s+(C\d+)\s+((?:[-+.\dE]+\s+){8}[-+.\dE]+)", joined):
        values = [float(v) for v in m.group(2).split()]
        if len(values) == 9:
            plxant[m.group(1)] = values
    groups = {}
    current = None
    for line in text.split("\n"):
        if line.startswith("DATA-GROUP"):
            current = line.split()[1]
            groups[current] = []
        elif current and re.match(r"^\s+(DATA\s+)?\d+\s", line):
            words = line.replace("/", " ").split()
            if words[0] == "DATA":
                words = words[1:]
            groups[current].append([Decimal(w) for w in words[1:5]])  # T C, P mmHg, x1, y1
        elif line.startswith(";") and current and groups[current]:
            current = None
    return plxant, groups


def psat(c, kelvin):
    t = kelvin - 273.15
    return math.exp(c[0] + c[1] / (t + c[2])) * TORR


def points_of(rows, variant):
    pts = []
    for t, p, x, y in rows:
        if variant == "y+0.03":
            y = y + Decimal("0.03")
        if variant == "T in K":
            t = t + Decimal("273.15")
        pts.append((float(t) + 273.15, float(p) * MMHG, float(x), float(y)))
    return pts


def gammas(pts, c1, c2):
    out = []
    for t, p, x, y in pts:
        g1 = g2 = None
        if 0 < x < 1 and 0 < y < 1:
            g1 = y * p / (x * psat(c1, t))
            g2 = (1 - y) * p / ((1 - x) * psat(c2, t))
        out.append((g1, g2))
    return out


def area_test(pts, gs, isobaric):
    curve = sorted([(x, math.log(g1 / g2)) for (t, p, x, y), (g1, g2) in zip(pts, gs) if g1 and g2],
                   key=lambda v: v[0])
    above = below = 0.0
    for (xa, va), (xb, vb) in zip(curve, curve[1:]):
        if va * vb < 0:
            x0 = xa + (xb - xa) * va / (va - vb)
            parts = [va * (x0 - xa) / 2, vb * (xb - x0) / 2]
        else:
            parts = [(va + vb) / 2 * (xb - xa)]
        for a in parts:
            if a > 0:
                above += a
            else:
                below -= a
    d = 100 * abs(above - below) / (above + below)
    result = {"A+": above, "A-": below, "D": d}
    if isobaric:
        ts = [t for t, p, x, y in pts]
        j = 150 * abs(max(ts) - min(ts)) / min(ts)
        result.update({"J": j, "pass": d - j < 10})
    else:
        result["pass"] = d < 10
    return result


def ln_gammas(a, x1):
    x2 = 1 - x1
    d = x1 - x2
    l1 = l2 = 0.0
    for k, ak in enumerate(a):
        l1 += ak * x2 * x2 * (d ** k + (2 * k * x1 * d ** (k - 1) if k else 0))
        l2 += ak * x1 * x1 * (d ** k - (2 * k * x2 * d ** (k - 1) if k else 0))
    return l1, l2


def bubble_temperature(x, p, g1, g2, c1, c2, guess):
    f = lambda t: x * g1 * psat(c1, t) + (1 - x) * g2 * psat(c2, t) - p
    lo, hi = 150.0, 1500.0
    if f(lo) > 0 or f(hi) < 0:
        return None
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            hi = mid
        else:
            lo = mid
        if hi - lo < 1e-12:
            break
    return (lo + hi) / 2


def calculated(pt, a, c1, c2, isobaric):
    t, p, x, y = pt
    l1, l2 = ln_gammas(a, x)
    g1, g2 = math.exp(l1), math.exp(l2)
    if isobaric:
        tb = bubble_temperature(x, p, g1, g2, c1, c2, t)
        return tb, x * g1 * psat(c1, tb) / p
    pc = x * g1 * psat(c1, t) + (1 - x) * g2 * psat(c2, t)
    return pc, x * g1 * psat(c1, t) / pc


def solve(m, v):
    n = len(v)
    a = [row[:] + [v[i]] for i, row in enumerate(m)]
    for i in range(n):
        piv = max(range(i, n), key=lambda r: abs(a[r][i]))
        a[i], a[piv] = a[piv], a[i]
        for r in range(i + 1, n):
            f = a[r][i] / a[i][i]
            for c in range(i, n + 1):
                a[r][c] -= f * a[i][c]
    out = [0.0] * n
    for i in reversed(range(n)):
        out[i] = (a[i][n] - sum(a[i][c] * out[c] for c in range(i + 1, n))) / a[i][i]
    return out


def point_test(pts, c1, c2, isobaric):
    inner = [pt for pt in pts if 0 < pt[2] < 1]
    m = min(4, len(inner) - 1)
    a = [0.0] * m
    measured = lambda pt: pt[0] if isobaric else pt[1]

    def residuals(params):
        return [measured(pt) - calculated(pt, params, c1, c2, isobaric)[0] for pt in inner]

    s = sum(r * r for r in residuals(a))
    for _ in range(100):
        r = residuals(a)
        jac = []
        for k in range(m):
            h = 1e-6
            up = a[:]; up[k] += h
            dn = a[:]; dn[k] -= h
            ru, rd = residuals(up), residuals(dn)
            jac.append([(u - d) / (2 * h) for u, d in zip(ru, rd)])
        jtj = [[sum(jac[i][n] * jac[k][n] for n in range(len(inner))) for k in range(m)] for i in range(m)]
        jtr = [sum(jac[i][n] * r[n] for n in range(len(inner))) for i in range(m)]
        step = solve(jtj, [-v for v in jtr])
        # Halve a step that does not lower the squares.
        for _ in range(60):
            trial = [ai + si for ai, si in zip(a, step)]
            st = sum(v * v for v in residuals(trial))
            if st <= s:
                break
            step = [si / 2 for si in step]
        a, s = trial, st
        if max(abs(si) for si in step) < 1e-11:
            break
    dys = [abs(pt[3] - calculated(pt, a, c1, c2, isobaric)[1]) for pt in inner]
    mean = sum(dys) / len(dys)
    return {"A": a, "rms": math.sqrt(s / len(inner)), "mean|dy|": mean, "max|dy|": max(dys), "pass": mean < 0.01}


def dilution(pts, gs, fit):
    with1 = [(x, g1) for (t, p, x, y), (g1, g2) in zip(pts, gs) if g1]
    with2 = [(x, g2) for (t, p, x, y), (g1, g2) in zip(pts, gs) if g2]
    x1, g1 = min(with1)
    x2, g2 = max(with2)
    a = fit["A"]
    return {"ln g1 data": math.log(g1), "at x1": x1, "ln g2 data": math.log(g2), "at x1 ": x2,
            "ln g1 fit": sum(ak * (-1) ** k for k, ak in enumerate(a)), "ln g2 fit": sum(a)}


def main():
    plxant, groups = read_file(os.path.join(HERE, "data", "ethanol_water.inp"))
    c1, c2 = plxant["C1"], plxant["C5"]
    for name, isobaric in (("VLE1", True), ("VLE2", False)):
        for variant in ("published", "y+0.03", "T in K"):
            pts = points_of(groups[name], variant)
            gs = gammas(pts, c1, c2)
            area = area_test(pts, gs, isobaric)
            print(f"{name} {variant}: {sum(1 for g in gs if g[0] and g[1])} points with both gammas")
            print("  area ", {k: (round(v, 12) if isinstance(v, float) else v) for k, v in area.items()})
            if variant == "T in K":
                # The expansion cannot bring the pressures or temperatures of a wrong temperature scale
                # near the measured ones; its parameters run away and have no minimum to compare.
                continue
            point = point_test(pts, c1, c2, isobaric)
            print("  point", {k: ([round(a, 10) for a in v] if isinstance(v, list) else
                                  round(v, 12) if isinstance(v, float) else v) for k, v in point.items()})
            print("  inf. dilution", {k: round(v, 10) for k, v in dilution(pts, gs, point).items()})


if __name__ == "__main__":
    main()
