#!/usr/bin/env python3
"""Works out the consistency tests of the two published ethanol-water sets in data/ethanol_water.inp
(Rieder and Thompson 1949, isobaric at 760 mmHg; Pemberton and Mash 1978, isothermal at 303.15 K),
independently of tavril-report, with the Python standard library only. Prints the figures that
tests/tools/report/consistency_test.cpp expects, for the sets as published, with every y raised by 0.03,
and with the temperatures given in kelvin where the file says degrees Celsius.

    python3 tests/tools/report/consistency_reference.py

Method (as the tests describe it): gamma_i = y_i P / (x_i Psat_i(T)) with Psat from the file's PLXANT
constants (ln P[Torr] = C1 + C2/(T[degC] + C3)); a Redlich-Kister expansion of GE/RT with four terms fitted by
Gauss-Newton steps (Jacobian by central differences, normal equations by Gaussian elimination) to the
pressures or, through bubble temperatures found by bisection, to the temperatures; areas of
ln(gamma1/gamma2) over x1 = 0 to 1 by the trapezoid rule, split where a trapezoid crosses zero, the
curve beyond the first and last measured points taken from the fitted expansion at x1 = k/100 (Redlich
and Kister 1948 define the test over the whole range); Herington's (1951) J = 150 theta / Tmin with theta
the difference of the pure components' boiling points at the set's pressure (bisection on the PLXANT
equations) and Tmin the lowest boiling temperature of the system, measured or pure (Wisniak 1994). Van Ness, Byer and Gibbs (1973): the mean
per-cent deviation of the measured pressure from the expansion's bubble pressure at the measured T.
Kojima, Moon and Ochi (1990): GE/(x1 x2 RT), ln gamma1 and ln gamma2 of the data each fitted by a cubic in
x1 (least squares, normal equations) and compared at x1 = 0 and 1. The quality factor after Kang et al.
(J. Chem. Eng. Data 55 (2010) 3631-3640) from these figures.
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


def boiling_point(c, p):
    lo, hi = 150.0, 1500.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if psat(c, mid) > p:
            hi = mid
        else:
            lo = mid
    return (lo + hi) / 2


def area_test(pts, gs, isobaric, a, c1, c2):
    measured = sorted([(x, math.log(g1 / g2)) for (t, p, x, y), (g1, g2) in zip(pts, gs) if g1 and g2],
                      key=lambda v: v[0])
    first, last = measured[0][0], measured[-1][0]
    if first > 0.2 or last < 0.8:
        return {"applicable": False}

    def ratio(x):
        l1, l2 = ln_gammas(a, x)
        return l1 - l2
    curve = [(k / 100, ratio(k / 100)) for k in range(0, 101) if k / 100 < first] + measured + \
            [(k / 100, ratio(k / 100)) for k in range(1, 101) if k / 100 > last]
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
        p = pts[0][1]
        b1, b2 = boiling_point(c1, p), boiling_point(c2, p)
        theta = abs(b1 - b2)
        t_min = min([t for t, p, x, y in pts] + [b1, b2])
        j = 150 * theta / t_min
        result.update({"theta": theta, "Tmin": t_min})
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
    dps = [100 * abs(pt[1] - calculated(pt, a, c1, c2, False)[0]) / pt[1] for pt in inner]
    return {"A": a, "rms": math.sqrt(s / len(inner)), "mean|dy|": mean, "max|dy|": max(dys), "pass": mean < 0.01,
            "mean|dp|%": sum(dps) / len(dps)}


def cubic_at(xv, at):
    """Least-squares cubic through the points (x, v), at x = at."""
    m = [[sum(x ** (i + k) for x, v in xv) for k in range(4)] for i in range(4)]
    r = [sum(v * x ** i for x, v in xv) for i in range(4)]
    c = solve(m, r)
    return sum(ck * at ** k for k, ck in enumerate(c))


def kojima(pts, gs):
    both = [(x, math.log(g1), math.log(g2)) for (t, p, x, y), (g1, g2) in zip(pts, gs) if g1 and g2]
    ge = [(x, (x * a + (1 - x) * b) / (x * (1 - x))) for x, a, b in both]
    g0, g1 = cubic_at(ge, 0.0), cubic_at(ge, 1.0)
    a0 = cubic_at([(x, a) for x, a, b in both], 0.0)
    b1 = cubic_at([(x, b) for x, a, b in both], 1.0)
    return {"I1": 100 * abs((g0 - a0) / a0), "I2": 100 * abs((g1 - b1) / b1)}


def quality(area, point, koj):
    """Q after Kang et al. (2010): factors within 0.025 and 0.25; the data reach neither pure end, so the
    Van Ness pressure deviation stands in for both end-point deviations."""
    clamp = lambda v, lo, hi: min(max(v, lo), hi)
    f_h = 2.5 / clamp(area["D"] - area.get("J", 0.0), 10, 100)
    f_v = 0.5 / (clamp(point["mean|dp|%"], 1, 10) + clamp(100 * point["mean|dy|"], 1, 10))
    f_i = 15 / (clamp(koj["I1"], 30, 300) + clamp(koj["I2"], 30, 300))
    f_pure = 2 / (2 * clamp(point["mean|dp|%"], 1, 10))
    return {"F_herington": f_h, "F_van_ness": f_v, "F_inf": f_i, "F_pure": f_pure, "Q": f_pure * (f_h + f_v + f_i)}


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
            print(f"{name} {variant}: {sum(1 for g in gs if g[0] and g[1])} points with both gammas")
            if variant == "T in K":
                # The expansion cannot bring the pressures or temperatures of a wrong temperature scale
                # near the measured ones; its parameters run away and have no minimum to compare, and the
                # area test, which takes its ends from it, is not computed.
                continue
            point = point_test(pts, c1, c2, isobaric)
            area = area_test(pts, gs, isobaric, point["A"], c1, c2)
            print("  area ", {k: (round(v, 12) if isinstance(v, float) else v) for k, v in area.items()})
            print("  point", {k: ([round(a, 10) for a in v] if isinstance(v, list) else
                                  round(v, 12) if isinstance(v, float) else v) for k, v in point.items()})
            print("  inf. dilution", {k: round(v, 10) for k, v in dilution(pts, gs, point).items()})
            koj = kojima(pts, gs)
            print("  Kojima", {k: round(v, 8) for k, v in koj.items()})
            print("  quality", {k: round(v, 10) for k, v in quality(area, point, koj).items()})


if __name__ == "__main__":
    main()
