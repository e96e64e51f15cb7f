#!/usr/bin/python3
"""Checks the plug-ins' double-precision trigonometry (common/float_math.cpp) against mpmath.

    float_math_check.py [--compare-only] PROBE [PROBE ...]

Each PROBE is a command line (split on spaces) that runs float_math_probe, reading standard
input and writing standard output; where it holds {in} and {out}, those become the paths of
an input and an output file instead (for a probe run under Wine). The same inputs go to every
probe and their answers must agree bit for bit, so a probe built by the plug-ins' own
compiler can be set beside the native one; --compare-only stops there. The first probe's
answers are measured against mpmath at 200 bits: at most MAX_ULP units in the last place over
a dense sweep and the hard cases (the largest errors are printed: for atan2 also for ratios
below 2^-27, at most MAX_ULP_TINY_RATIOS there, and for the route band's differences of float
screen points), and the exact values C's atan2, sin and cos give for zeros, infinities and NaN;
remainders must equal IEEE 754's (Python's math.remainder) bit for bit. The route band's float
directions and normals are compared between the probes only (band_floats_check measures them
against a reference).
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

from mpmath import mp, mpf
import mpmath

mp.prec = 200
MAX_ULP = 1.0
# Ratios below 2^-27: rounding the quotient costs half a unit and t^3/3 up to a sixth more,
# which the quotient's correction takes back (the bare quotient reaches two thirds).
MAX_ULP_TINY_RATIOS = 0.51


def bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def double(word):
    return struct.unpack("<d", struct.pack("<Q", word))[0]


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def ulp(exact):
    """The unit in the last place of the double nearest to exact."""
    magnitude = abs(exact)
    if magnitude == 0:
        return mpf(2) ** -1074
    exponent = max(int(mpmath.floor(mpmath.log(magnitude, 2))), -1022)
    return mpf(2) ** (exponent - 52)


def atan2_inputs():
    """(y, x) pairs and, for the maxima reported by group, the group of each."""
    rng = random.Random(18)
    cases = []
    groups = []
    # Dense sweep of directions and lengths.
    for i in range(24000):
        angle = -math.pi + 2 * math.pi * (i + rng.random()) / 24000
        length = 10.0 ** rng.uniform(-6, 6)
        cases.append((length * math.sin(angle), length * math.cos(angle)))
    groups += ["other"] * len(cases)
    # Differences of float screen points, as the route band takes them.
    for _ in range(24000):
        a = [f32(rng.uniform(-3000, 5000)) for _ in range(2)]
        b = [f32(p + rng.choice([rng.uniform(-40, 40), rng.uniform(-1e-3, 1e-3), 0.0]))
             for p in a]
        cases.append((b[1] - a[1], b[0] - a[0]))
    groups += ["band"] * (len(cases) - len(groups))
    # Ratios below 2^-27, where t^3/3 is under half a unit of t's last place but rounding the
    # quotient is not: just below the limit, and down to the smallest doubles, with the larger
    # side of every size, in every quadrant.
    for _ in range(12000):
        t = 2.0 ** -27 * (1 - rng.random() * (0.02 if rng.random() < 0.5 else 1.0))
        if rng.random() < 0.3:
            t = rng.random() * 2.0 ** -rng.randint(27, 1000)
        big = rng.uniform(0.5, 1) * 2.0 ** rng.randint(-1000, 1000)
        if t * big == 0 or math.isinf(big):
            continue
        sy, sx = rng.choice((1, -1)), rng.choice((1, -1))
        cases.append((sy * t * big, sx * big) if rng.random() < 0.5 else (sy * big, sx * t * big))
    groups += ["tiny"] * (len(cases) - len(groups))
    start = len(cases)
    # Ratios at and around every step of the tables, and at the small-ratio limit.
    for k in range(0, 33):
        for offset in (-1.0 / 64, -1e-9, -2**-53, 0.0, 2**-53, 1e-9, 1.0 / 64):
            t = k / 32.0 + offset
            if 0 < t <= 1:
                for x in (1.0, 3.0, 1e-300, 1e300):
                    for sy, sx in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
                        cases.append((sy * t * x, sx * x))
                        cases.append((sy * x, sx * t * x))
    for t in (4.5 / 32, math.nextafter(4.5 / 32, 0), 2**-27, math.nextafter(2**-27, 0),
              2**-26, 1.0, math.nextafter(1.0, 0)):
        cases += [(t, 1.0), (1.0, t), (t, -1.0), (-1.0, -t)]
    # Tiny and huge ratios, subnormals, the extremes of the doubles.
    extremes = [5e-324, 2.2250738585072014e-308, 1e-300, 1e-200, 2**-600, 1e-20, 1.0, 1e20,
                2**600, 1e200, 1e300, 1.7976931348623157e308]
    for y in extremes:
        for x in extremes:
            for sy, sx in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
                cases.append((sy * y, sx * x))
    # Near 0, +-pi/2 and +-pi.
    for e in range(1, 60):
        d = 2.0 ** -e
        cases += [(d, 1.0), (-d, 1.0), (1.0, d), (1.0, -d), (d, -1.0), (-d, -1.0),
                  (-1.0, d), (-1.0, -d)]
    # Random exponents all over.
    for _ in range(6000):
        y = rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-1074, 1023)
        x = rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-1074, 1023)
        cases.append((y, x))
    groups += ["other"] * (len(cases) - start)
    return cases, groups


def band_inputs():
    """The route band's float directions of segments and its normals: compared between the
    builds (their rounding to floats against a reference is band_floats_check's)."""
    rng = random.Random(26)
    directions = []
    for _ in range(6000):
        a = [f32(rng.uniform(-3000, 5000)) for _ in range(2)]
        b = [f32(p + rng.choice([rng.uniform(-40, 40), rng.uniform(-1e-3, 1e-3), 0.0]))
             for p in a]
        directions.append((b[1] - a[1], b[0] - a[0]))
    directions += [(0.0, 1.0), (-0.0, 1.0), (0.0, -1.0), (1.0, 0.0), (0.0, 0.0), (1e-30, 3.0)]
    # Beyond the differences of floats: squared lengths that overflow or underflow, and
    # the infinities and NaN.
    directions += [(1e200, 3e200), (-1e-200, 2e-200), (5e-324, 1.0), (1.0, 5e-324),
                   (1e-160, -1e-160), (1.7976931348623157e308, 1.0), (math.inf, 1.0),
                   (1.0, -math.inf), (math.nan, 1.0), (2.0 ** -500, 2.0 ** -500),
                   (2.0 ** 500, -(2.0 ** 500))]
    normals = []
    shortfall = math.pi / 2 - 1.5707963
    centres = [0.0, shortfall, -shortfall, math.pi - shortfall, -math.pi + shortfall,
               math.pi / 2 + shortfall, -math.pi / 2 - shortfall]
    for _ in range(6000):
        theta = f32(rng.uniform(-math.pi, math.pi))
        if rng.random() < 0.3:
            theta = f32(rng.choice(centres) + rng.uniform(-1e-6, 1e-6))
        normals.append((theta, rng.choice([2.0, f32(1400 / 300 / 2), 0.7, -1.5, 0.0])))
    normals += [(f32(math.pi), 2.0), (-f32(math.pi), 2.0), (-0.0, 2.0), (math.nan, 2.0)]
    return directions, normals


def f32_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def sincos_inputs():
    rng = random.Random(1818)
    cases = []
    # Dense sweep over the band's and the cameras' angles.
    for i in range(40000):
        cases.append(-10.0 + 20.0 * (i + rng.random()) / 40000)
    # The band: a float direction and the normals 1.5707963 either side of it.
    for _ in range(8000):
        theta = f32(rng.uniform(-math.pi, math.pi))
        cases += [theta - 1.5707963, theta + 1.5707963]
    for theta in (f32(math.pi), -f32(math.pi), f32(math.pi / 2), -f32(math.pi / 2), 0.0):
        cases += [theta - 1.5707963, theta + 1.5707963]
    # Next to multiples of pi/2, where the reduction cancels most bits.
    for n in list(range(-64, 65)) + [rng.randint(1, 2**22) for _ in range(3000)] + \
            [2**22 - 1, 2**22, 2**23, 2**30, 2**40, 2**52]:
        center = float(n * mp.pi / 2)
        for v in (center, math.nextafter(center, math.inf), math.nextafter(center, -math.inf),
                  f32(center)):
            cases.append(v)
    # Tiny angles, the moderate reduction's limit, huge and extreme ones, floats among them.
    for e in range(-1074, 1024, 3):
        cases += [2.0 ** e, -(2.0 ** e) * 1.25]
    cases += [2**-27, math.nextafter(2**-27, 0), 2.0**22, math.nextafter(2.0**22, 0), 1e22,
              -1e22, 1.7976931348623157e308, -1.7976931348623157e308, 5e-324,
              f32(3.4028234663852886e38), 1e10, 3.141592653589793, 1.5707963267948966]
    for _ in range(12000):
        cases.append(rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-30, 1023))
    for _ in range(6000):
        cases.append(f32(rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-20, 127)))
    return cases


def remainder_inputs():
    rng = random.Random(181818)
    two_pi = 2 * 3.141592653589793
    cases = []
    # The cameras' huge angles: floats from 2^10 up, by 2 pi in double.
    for e in range(10, 128):
        for _ in range(40):
            cases.append((rng.choice([-1, 1]) * f32(rng.uniform(1, 2) * 2.0 ** e), two_pi))
    cases += [(f32(3.4028234663852886e38), two_pi), (-f32(3.4028234663852886e38), two_pi),
              (1024.0, two_pi), (1500.0, two_pi), (2000.0, two_pi), (100000.0, two_pi)]
    # Halves between multiples (ties go to the even multiple) and doubles of every size.
    for n in range(-40, 41):
        for step in (2.0, 0.75, 3.0, 2.0 ** -20):
            cases.append(((n + 0.5) * step, step))
    for _ in range(4000):
        cases.append((rng.choice([-1, 1]) * rng.random() * 2.0 ** rng.randint(-20, 1023),
                      rng.random() * 2.0 ** rng.randint(-10, 10)))
    return cases


SPECIAL_ATAN2 = [
    # (y, x, expected)
    (0.0, 0.0, 0.0), (-0.0, 0.0, -0.0), (0.0, -0.0, math.pi), (-0.0, -0.0, -math.pi),
    (0.0, 1.0, 0.0), (-0.0, 1.0, -0.0), (0.0, -1.0, math.pi), (-0.0, -1.0, -math.pi),
    (1.0, 0.0, math.pi / 2), (1.0, -0.0, math.pi / 2), (-1.0, 0.0, -math.pi / 2),
    (-1.0, -0.0, -math.pi / 2),
    (math.inf, math.inf, math.pi / 4), (-math.inf, math.inf, -math.pi / 4),
    (math.inf, -math.inf, 3 * math.pi / 4), (-math.inf, -math.inf, -3 * math.pi / 4),
    (1.0, math.inf, 0.0), (-1.0, math.inf, -0.0), (1.0, -math.inf, math.pi),
    (-1.0, -math.inf, -math.pi), (math.inf, 1.0, math.pi / 2), (-math.inf, -1.0, -math.pi / 2),
    (math.inf, 0.0, math.pi / 2), (0.0, math.inf, 0.0), (-0.0, -math.inf, -math.pi),
    (math.nan, 1.0, math.nan), (1.0, math.nan, math.nan), (math.nan, math.nan, math.nan),
    (math.nan, math.inf, math.nan), (math.inf, math.nan, math.nan),
]
SPECIAL_SINCOS = [
    (0.0, 0.0, 1.0), (-0.0, -0.0, 1.0), (5e-324, 5e-324, 1.0), (-5e-324, -5e-324, 1.0),
    (math.inf, math.nan, math.nan), (-math.inf, math.nan, math.nan),
    (math.nan, math.nan, math.nan),
]


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or bits(a) == bits(b)


def run(probe, lines):
    text = "\n".join(lines) + "\n"
    if "{in}" not in probe:
        done = subprocess.run(probe.split(), input=text, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"FAILED: {probe}: exit status {done.returncode}: {done.stderr.strip()}")
        output = done.stdout
    else:
        with tempfile.TemporaryDirectory() as work:
            path_in, path_out = os.path.join(work, "in.txt"), os.path.join(work, "out.txt")
            with open(path_in, "w") as f:
                f.write(text)
            command = [part.replace("{in}", path_in).replace("{out}", path_out)
                       for part in probe.split()]
            done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                  text=True)
            if done.returncode != 0 or not os.path.exists(path_out):
                sys.exit(f"FAILED: {probe}: exit status {done.returncode}:\n{done.stdout}"
                         f"{done.stderr}")
            with open(path_out) as f:
                output = f.read()
    answers = output.split("\n")[:len(lines)]
    if len(answers) < len(lines) or not answers[-1]:
        sys.exit(f"FAILED: {probe} answered {len(answers)} of {len(lines)} inputs")
    return answers


def main():
    probes = sys.argv[1:]
    compare_only = "--compare-only" in probes
    probes = [p for p in probes if p != "--compare-only"]
    if not probes or (compare_only and len(probes) < 2):
        sys.exit(__doc__)
    atan2_cases, atan2_groups = atan2_inputs()
    atan2_cases += [(y, x) for y, x, _ in SPECIAL_ATAN2]
    atan2_groups += ["other"] * len(SPECIAL_ATAN2)
    sincos_cases = sincos_inputs() + [a for a, _, _ in SPECIAL_SINCOS]
    lines = [f"atan2 {bits(y):016x} {bits(x):016x}" for y, x in atan2_cases]
    lines += [f"sincos {bits(a):016x}" for a in sincos_cases]
    remainder_cases = remainder_inputs()
    lines += [f"remainder {bits(x):016x} {bits(step):016x}" for x, step in remainder_cases]
    directions, normals = band_inputs()
    lines += [f"direction {bits(y):016x} {bits(x):016x}" for y, x in directions]
    lines += [f"normals {f32_bits(theta):08x} {f32_bits(scale):08x}" for theta, scale in normals]
    answers = run(probes[0], lines)
    for other in probes[1:]:
        others = run(other, lines)
        differing = [i for i, (a, b) in enumerate(zip(answers, others)) if a != b]
        if differing:
            first = differing[0]
            print(f"FAILED: {other} differs from {probes[0]} on {len(differing)} inputs, "
                  f"first: {lines[first]} -> {others[first]} instead of {answers[first]}")
            return 1
        print(f"{other}: the same bits as {probes[0]} on all {len(lines)} inputs")
    if compare_only:
        print("PASSED")
        return 0

    failures = []
    worst = {"atan2": (0.0, None), "atan2, ratios below 2^-27": (0.0, None),
             "atan2, the band's differences": (0.0, None), "sin": (0.0, None),
             "cos": (0.0, None)}

    def measure(name, exact, got, argument, group=None):
        if math.isinf(got) or math.isnan(got):
            failures.append(f"{name}({argument}) = {got}, exact {mpmath.nstr(exact, 20)}")
            return
        error = float(abs(mpf(got) - exact) / ulp(exact))
        if error > worst[name][0]:
            worst[name] = (error, argument)
        if group and error > worst[group][0]:
            worst[group] = (error, argument)
        if group == "atan2, ratios below 2^-27" and error > MAX_ULP_TINY_RATIOS:
            failures.append(f"{name}({argument}) = {got!r}, exact {mpmath.nstr(exact, 20)}, "
                            f"{error:.3f} ulp (at most {MAX_ULP_TINY_RATIOS} for ratios below "
                            f"2^-27)")
        if error > MAX_ULP:
            failures.append(f"{name}({argument}) = {got!r}, exact {mpmath.nstr(exact, 20)}, "
                            f"{error:.3f} ulp")

    special_atan2 = {(bits(y), bits(x)): e for y, x, e in SPECIAL_ATAN2}
    group_names = {"tiny": "atan2, ratios below 2^-27", "band": "atan2, the band's differences",
                   "other": None}
    for (y, x), group, answer in zip(atan2_cases, atan2_groups, answers):
        got = double(int(answer, 16))
        key = (bits(y), bits(x))
        if key in special_atan2 or math.isinf(x) or math.isinf(y) or math.isnan(x + y):
            expected = special_atan2.get(key, math.atan2(y, x))
            if not same(got, expected):
                failures.append(f"atan2({y!r}, {x!r}) = {got!r}, expected {expected!r}")
            continue
        if y == 0:
            expected = math.atan2(y, x)
            if not same(got, expected):
                failures.append(f"atan2({y!r}, {x!r}) = {got!r}, expected {expected!r}")
            continue
        measure("atan2", mpmath.atan2(mpf(y), mpf(x)), got, f"{y!r}, {x!r}", group_names[group])

    special_sincos = {bits(a): (s, c) for a, s, c in SPECIAL_SINCOS}
    for a, answer in zip(sincos_cases, answers[len(atan2_cases):]):
        s, c = (double(int(w, 16)) for w in answer.split())
        if bits(a) in special_sincos:
            es, ec = special_sincos[bits(a)]
            if not (same(s, es) and same(c, ec)):
                failures.append(f"sincos({a!r}) = ({s!r}, {c!r}), expected ({es!r}, {ec!r})")
            continue
        measure("sin", mpmath.sin(mpf(a)), s, repr(a))
        measure("cos", mpmath.cos(mpf(a)), c, repr(a))
        if a != 0 and abs(a) < 1e-300 and bits(s) != bits(a):
            failures.append(f"sin({a!r}) = {s!r}: a tiny angle is its own sine")

    first = len(atan2_cases) + len(sincos_cases)
    for (x, step), answer in zip(remainder_cases, answers[first:]):
        got, expected = double(int(answer, 16)), math.remainder(x, step)
        if not same(got, expected):
            failures.append(f"remainder({x!r}, {step!r}) = {got!r}, exactly {expected!r}")

    print(f"{len(atan2_cases)} atan2 ({atan2_groups.count('tiny')} with ratios below 2^-27, "
          f"{atan2_groups.count('band')} the band's), {len(sincos_cases)} sincos and "
          f"{len(remainder_cases)} remainder inputs (remainders exact)")
    for name, (error, argument) in worst.items():
        print(f"{name}: largest error {error:.4f} ulp, at {argument}")
    for failure in failures[:20]:
        print("FAILED:", failure)
    if failures:
        print(f"FAILED: {len(failures)} results off")
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
