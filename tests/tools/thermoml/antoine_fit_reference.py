#!/usr/bin/env python3
"""Fits Antoine set 1, log10 P[mmHg] = A - B / (C + t[degC]), to the water vapour pressures of block 2 of
water-constants.xml, independently of tavril-bank (scipy.optimize.least_squares on the residuals of
log10 P, from a start of its own), and prints the constants and the deviations in P that
tests/tools/thermoml_import_test.cpp expects of `tavril-bank import`.

    /usr/bin/python3 tests/tools/thermoml/antoine_fit_reference.py

Needs python3-scipy (Debian; the system python3, which has it).
"""
import os
import xml.etree.ElementTree as ET

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
NS = {"t": "http://www.iupac.org/namespaces/ThermoML"}

root = ET.parse(os.path.join(HERE, "water-constants.xml")).getroot()
block = root.findall("t:PureOrMixtureData", NS)[1]
t, p = [], []
for row in block.findall("t:NumValues", NS):
    t.append(float(row.find("t:VariableValue/t:nVarValue", NS).text) - 273.15)
    p.append(float(row.find("t:PropertyValue/t:nPropValue", NS).text) * 760 / 101.325)
t, p = np.array(t), np.array(p)

fit = least_squares(lambda x: x[0] - x[1] / (x[2] + t) - np.log10(p), x0=[8.0, 1700.0, 230.0],
                    method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
a, b, c = fit.x
dev = np.abs(10 ** (a - b / (c + t)) - p) / p * 100
print(f"A = {a:.10g}, B = {b:.10g}, C = {c:.10g}")
print(f"mean deviation {dev.mean():.4f} %, largest {dev.max():.4f} %")
print(f"tmin {int(np.floor(t.min()))}, tmax {int(np.ceil(t.max()))}")
