#!/usr/bin/python3
"""Independent figures for the fit tests: the minimum of each objective for the ethanol-water sets of
data/ethanol_water.inp (Rieder and Thompson 1949, isobaric at 760 mmHg; Pemberton and Mash 1978,
isothermal at 30 C), alone and together, for the WILSON, NRTL and UNIQUAC models, the ml and bubble
objectives and the Redlich-Kwong and ideal vapours.

Written apart from the C++ code: numpy arrays over all points at once, the Redlich-Kwong cubic solved
by the eigenvalues of its companion matrix, the bubble temperature by Newton steps with a central
difference, the minimum by scipy.optimize.least_squares (trust-region reflective, finite-difference
Jacobian with the points' sparsity) from starts of its own, the standard errors from the inverse of
the whole J^T J. Writes data/fit_reference.json; run it again when the data file or the models change:

    /usr/bin/python3 tests/tools/fit/fit_reference.py   (Debian python3-scipy)

Units: T in K, P in Pa, mole fractions; a_ij dimensionless, b_ij in K.
"""
import json
import math
import os
import re
import sys

import numpy as np
from scipy.optimize import least_squares
from scipy.sparse import lil_matrix

R = 8.31446261815324
MMHG = 133.322387415
TORR = 101325.0 / 760.0
HERE = os.path.dirname(os.path.abspath(__file__))


def read_file(path):
    """Components C1 (ethanol) and C5 (water): PLXANT (C, torr), TC (K), PC (Pa), GMUQR, GMUQQ, and
    the rows of VLE1 and VLE2 (T in C, P in mmHg, x1, y1 of ethanol)."""
    text = open(path).read().replace("&\n", " ")
    pure = {}
    for label in ("C1", "C5"):
        pure[label] = {}
    names = []
    for line in text.split("\n"):
        words = line.replace("/", " ").split()
        if not words:
            continue
        if words[0] == "PROP-LIST":
            names = words[1:]
        elif words[0] == "PVAL" and words[1] in pure:
            values = [float(w) for w in words[2:]]
            if names == ["PLXANT"]:
                pure[words[1]]["plxant"] = values
            else:
                for n, v in zip(names, values):
                    pure[words[1]][n] = v
    groups = {}
    current = None
    for line in text.split("\n"):
        if line.startswith("DATA-GROUP"):
            current = line.split()[1]
            groups[current] = []
            continue
        if current and re.match(r"^(  DATA|      )\s+\d+\s", line):
            w = line.replace("/", " ").split()
            if w[0] == "DATA":
                w = w[1:]
            t, p, x, y = (float(v) for v in w[1:5])
            groups[current].append((t + 273.15, p * MMHG, x, y))
        elif current and line.startswith(";") and groups[current]:
            current = None
    return pure, groups


class System:
    def __init__(self, pure, model, rk, alpha=0.3):
        self.model = model
        self.rk = rk
        self.alpha = alpha
        self.plx = [pure[c]["plxant"] for c in ("C1", "C5")]
        self.tc = np.array([pure[c]["TC"] for c in ("C1", "C5")])
        self.pc = np.array([pure[c]["PC"] for c in ("C1", "C5")])
        self.r = np.array([pure[c]["GMUQR"] for c in ("C1", "C5")])
        self.q = np.array([pure[c]["GMUQQ"] for c in ("C1", "C5")])

    def psat(self, T):
        out = []
        for c in self.plx:
            t = T - 273.15
            ln = c[0] + c[1] / (t + c[2]) + c[3] * t
            out.append(np.exp(ln) * TORR)
        return np.stack(out, axis=-1)

    def lngamma(self, p, T, x1):
        """p = (a12, a21, b12, b21); binary formulas written out for components 1 and 2."""
        a12, a21, b12, b21 = p
        x2 = 1.0 - x1
        if self.model == "NRTL":
            t12 = a12 + b12 / T
            t21 = a21 + b21 / T
            g12 = np.exp(-self.alpha * t12)
            g21 = np.exp(-self.alpha * t21)
            l1 = x2**2 * (t21 * (g21 / (x1 + x2 * g21)) ** 2 + t12 * g12 / (x2 + x1 * g12) ** 2)
            l2 = x1**2 * (t12 * (g12 / (x2 + x1 * g12)) ** 2 + t21 * g21 / (x1 + x2 * g21) ** 2)
        elif self.model == "WILSON":
            L12 = np.exp(a12 + b12 / T)
            L21 = np.exp(a21 + b21 / T)
            d = L12 / (x1 + L12 * x2) - L21 / (x2 + L21 * x1)
            l1 = -np.log(x1 + L12 * x2) + x2 * d
            l2 = -np.log(x2 + L21 * x1) - x1 * d
        else:
            z = 10.0
            r, q = self.r, self.q
            t12 = np.exp(a12 + b12 / T)
            t21 = np.exp(a21 + b21 / T)
            sr = r[0] * x1 + r[1] * x2
            sq = q[0] * x1 + q[1] * x2
            th1, th2 = q[0] * x1 / sq, q[1] * x2 / sq
            l = z / 2 * (r - q) - (r - 1)
            sl = x1 * l[0] + x2 * l[1]
            out = []
            for i in range(2):
                phi_x = r[i] / sr
                th_phi = (q[i] / sq) / phi_x
                comb = np.log(phi_x) + z / 2 * q[i] * np.log(th_phi) + l[i] - phi_x * sl
                out.append(comb)
            # residual part, tau_ij = exp(a_ij + b_ij/T), tau_ii = 1
            s1 = th1 + th2 * t21  # sum_j theta_j tau_j1
            s2 = th1 * t12 + th2  # sum_j theta_j tau_j2
            res1 = q[0] * (1 - np.log(s1) - (th1 / s1 + th2 * t12 / s2))
            res2 = q[1] * (1 - np.log(s2) - (th1 * t21 / s1 + th2 / s2))
            l1 = out[0] + res1
            l2 = out[1] + res2
        return np.stack([l1, l2], axis=-1)

    def lnphi(self, y, T, P):
        """Redlich-Kwong, the largest real root of the cubic from the companion matrix's eigenvalues."""
        ai = 0.42748 * R**2 * self.tc**2.5 / self.pc
        bi = 0.08664 * R * self.tc / self.pc
        a = (y @ np.sqrt(ai)) ** 2
        b = y @ bi
        A = a * P / (R**2 * T**2.5)
        B = b * P / (R * T)
        c2, c1, c0 = -1.0, A - B - B * B, -A * B
        n = np.size(T)
        comp = np.zeros((n, 3, 3))
        comp[:, 0, :] = np.stack([-np.broadcast_to(c2, (n,)), -np.broadcast_to(c1, (n,)), -np.broadcast_to(c0, (n,))], axis=-1)
        comp[:, 1, 0] = 1.0
        comp[:, 2, 1] = 1.0
        ev = np.linalg.eigvals(comp)
        real = np.where(np.abs(ev.imag) < 1e-9 * np.maximum(1.0, np.abs(ev.real)), ev.real, -np.inf)
        Z = real.max(axis=1)
        # one Newton polish of the root
        f = Z**3 - Z**2 + c1 * Z + c0
        Z = Z - f / (3 * Z**2 - 2 * Z + c1)
        out = []
        for i in range(2):
            bb = bi[i] / b
            out.append(bb * (Z - 1) - np.log(Z - B) - A / B * (2 * np.sqrt(ai[i] / a) - bb) * np.log(1 + B / Z))
        return np.stack(out, axis=-1)

    def lnphi_pure(self, T, P, i):
        y = np.zeros((np.size(T), 2))
        y[:, i] = 1.0
        sub = self.lnphi(y, T, P)
        return sub[:, i]

    def fugacity_parts(self, p, T, x1):
        x = np.stack([x1, 1 - x1], axis=-1)
        ps = self.psat(T)
        f = x * np.exp(self.lngamma(p, T, x1)) * ps
        if self.rk:
            for i in range(2):
                f[:, i] *= np.exp(self.lnphi_pure(T, ps[:, i], i))
        return f

    def bubble_p(self, p, T, x1):
        T = np.broadcast_to(np.asarray(T, float), np.shape(x1)).copy()
        f = self.fugacity_parts(p, T, x1)
        phi = np.ones_like(f)
        P = np.zeros(len(f))
        for _ in range(60):
            y = f / phi / (f / phi).sum(axis=1)[:, None]
            P_new = (f / phi).sum(axis=1)
            if not self.rk:
                return P_new, y
            phi = np.exp(self.lnphi(y, T, P_new))
            done = np.max(np.abs(P_new - P) / P_new) < 1e-14
            P = P_new
            if done:
                break
        y = f / phi / P[:, None]
        return P, y

    def bubble_t(self, p, P, x1, T0):
        P = np.broadcast_to(np.asarray(P, float), np.shape(x1)).copy()
        T = np.array(T0, float)

        def g(T):
            f = self.fugacity_parts(p, T, x1)
            phi = np.ones_like(f)
            for _ in range(100):
                y = f / phi / P[:, None]
                y = y / y.sum(axis=1)[:, None]
                if not self.rk:
                    break
                phi_new = np.exp(self.lnphi(y, T, P))
                if np.max(np.abs(phi_new - phi)) < 1e-14:
                    phi = phi_new
                    break
                phi = phi_new
            s = (f / phi / P[:, None]).sum(axis=1)
            return np.log(s), f / phi / P[:, None] / s[:, None]

        for _ in range(100):
            v, y = g(T)
            h = 1e-4
            d = (g(T + h)[0] - g(T - h)[0]) / (2 * h)
            step = v / d
            T = T - step
            if np.max(np.abs(step)) < 1e-10:
                break
        return T, g(T)[1]


SIG_T, SIG_P, SIG_X, SIG_Y = 0.1, 0.001, 0.001, 0.01


def fit(system, rows, objective, free, start):
    data = np.array(rows)
    Tm, Pm, xm, ym = data.T
    n = len(rows)
    iso = np.ptp(Tm) < 1e-6
    nf = len(free)

    def params(z):
        p = [0.0, 0.0, 0.0, 0.0]
        for k, idx in enumerate(free):
            p[idx] = z[k]
        return p

    if objective == "ml":
        def fun(z):
            p = params(z[:nf])
            T = z[nf::2]
            x = z[nf + 1 :: 2]
            try:
                P, y = system.bubble_p(p, T, x)
            except np.linalg.LinAlgError:
                return np.full(4 * n, 1e8)
            r = np.concatenate([(Tm - T) / SIG_T, (Pm - P) / (SIG_P * Pm), (xm - x) / SIG_X, (ym - y[:, 0]) / SIG_Y])
            # where the model has no value the step is one the minimiser must not take
            return np.where(np.isfinite(r), r, 1e8)

        z0 = np.concatenate([start, np.ravel(np.column_stack([Tm, xm]))])

        def jac(z):
            # Central differences; every point's T (and x) only moves that point's residuals, so all
            # points' T are stepped at once, then all x, then each parameter.
            J = np.zeros((4 * n, nf + 2 * n))
            rows = np.arange(n)
            for k in range(nf):
                h = 1e-6 * max(1.0, abs(z[k]))
                zp, zm = z.copy(), z.copy()
                zp[k] += h
                zm[k] -= h
                J[:, k] = (fun(zp) - fun(zm)) / (2 * h)
            for j in range(2):
                idx = nf + j + 2 * rows
                h = 1e-5 if j == 0 else 1e-7
                zp, zm = z.copy(), z.copy()
                zp[idx] += h
                zm[idx] -= h
                d = (fun(zp) - fun(zm)) / (2 * h)
                for blockrow in range(4):
                    J[blockrow * n + rows, idx] = d[blockrow * n + rows]
            return J

        res = least_squares(fun, z0, jac=jac, method="lm", x_scale="jac", ftol=1e-15, xtol=1e-15, gtol=1e-15,
                            max_nfev=5000)
    else:
        def fun(z):
            p = params(z)
            if iso:
                P, y = system.bubble_p(p, Tm, xm)
                return np.concatenate([(Pm - P) / (SIG_P * Pm), (ym - y[:, 0]) / SIG_Y])
            T, y = system.bubble_t(p, Pm, xm, Tm)
            return np.concatenate([(Tm - T) / SIG_T, (ym - y[:, 0]) / SIG_Y])

        res = least_squares(fun, np.array(start, float), jac="3-point", method="trf", x_scale="jac", ftol=1e-15,
                            xtol=1e-15, gtol=1e-15, max_nfev=3000)
    J = res.jac.toarray() if hasattr(res.jac, "toarray") else res.jac
    cov = np.linalg.inv(J.T @ J)
    value = float(res.fun @ res.fun)
    return value, res.x[:nf], np.sqrt(np.diag(cov)[:nf])


def fit_objective(system, rows, objective, free, model):
    """Several starts of its own; the lowest minimum found."""
    if model == "NRTL":
        starts = [(0, 0), (1, 1), (2, -0.5), (-0.5, 2), (3, 0), (0, 3)]
    else:
        starts = [(0, 0), (-1, -1), (-2, 0.5), (0.5, -2), (-1, 0), (0, -1)]
    best = None
    for s in starts:
        start = [s[0], s[1]] + [0.0] * (len(free) - 2)
        # the bubble temperature of the ideal solution is a start for the ml temperatures as well
        try:
            with np.errstate(all="ignore"):
                value, x, se = fit(system, rows, objective, free, start)
        except (np.linalg.LinAlgError, ValueError, FloatingPointError):
            continue
        if not math.isfinite(value):
            continue
        if best is None or value < best[0]:
            best = (value, x, se)
    return best


def main():
    pure, groups = read_file(os.path.join(HERE, "data", "ethanol_water.inp"))
    numbers = {"WILSON": 1, "NRTL": 5, "UNIQUAC": 9}
    cases = []
    for model in ("WILSON", "NRTL", "UNIQUAC"):
        for objective in ("ml", "bubble"):
            for vapour in ("rk", "ideal"):
                system = System(pure, model, vapour == "rk")
                for names in (["VLE1"], ["VLE2"], ["VLE1", "VLE2"]):
                    rows = []
                    for g in names:
                        rows += groups[g]
                    # element 2 (b_ij) cannot be told apart from element 1 with one isothermal group
                    free = [0, 1] if names == ["VLE2"] else [0, 1, 2, 3]
                    if objective == "bubble" and len(names) == 2:
                        # each group has its own kind of bubble point: the residuals of both together
                        value, x, se = fit_pair(system, [groups[g] for g in names], free, model)
                    else:
                        value, x, se = fit_objective(system, rows, objective, free, model)
                    base = numbers[model]
                    cases.append({
                        "model": model, "objective": objective, "vapour": vapour, "groups": names,
                        "value": value,
                        "parameters": [{"number": base + k, "value": float(x[i]), "stderr": float(se[i])}
                                       for i, k in enumerate(free)],
                    })
                    print(model, objective, vapour, names, value, file=sys.stderr)
    with open(os.path.join(HERE, "data", "fit_reference.json"), "w") as out:
        json.dump({"cases": cases}, out, indent=1)
        out.write("\n")


def fit_pair(system, sets, free, model):
    """The bubble objective over an isobaric and an isothermal group together."""
    data = [np.array(s) for s in sets]

    def params(z):
        p = [0.0, 0.0, 0.0, 0.0]
        for k, idx in enumerate(free):
            p[idx] = z[k]
        return p

    def fun(z):
        p = params(z)
        out = []
        for d in data:
            Tm, Pm, xm, ym = d.T
            if np.ptp(Tm) < 1e-6:
                P, y = system.bubble_p(p, Tm, xm)
                out += [(Pm - P) / (SIG_P * Pm), (ym - y[:, 0]) / SIG_Y]
            else:
                T, y = system.bubble_t(p, Pm, xm, Tm)
                out += [(Tm - T) / SIG_T, (ym - y[:, 0]) / SIG_Y]
        return np.concatenate(out)

    if model == "NRTL":
        starts = [(0, 0), (1, 1), (2, -0.5), (-0.5, 2), (3, 0), (0, 3)]
    else:
        starts = [(0, 0), (-1, -1), (-2, 0.5), (0.5, -2), (-1, 0), (0, -1)]
    best = None
    for s in starts:
        try:
            with np.errstate(all="ignore"):
                res = least_squares(fun, np.array([s[0], s[1]] + [0.0] * (len(free) - 2), float), jac="3-point",
                                    method="trf", x_scale="jac", ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=3000)
                cov = np.linalg.inv(res.jac.T @ res.jac)
        except (np.linalg.LinAlgError, ValueError):
            continue
        value = float(res.fun @ res.fun)
        if math.isfinite(value) and (best is None or value < best[0]):
            best = (value, res.x, np.sqrt(np.diag(cov)))
    return best


if __name__ == "__main__":
    main()
