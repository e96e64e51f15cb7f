#!/usr/bin/python3
"""Derives the constants of common/float_math.cpp from mpmath and writes them to
common/float_math_constants.h.

    /usr/bin/python3 tools/math/derive_float_math.py            # rewrites the header
    /usr/bin/python3 tools/math/derive_float_math.py --check    # exit 1 if it differs

Every polynomial is a Chebyshev interpolant (near-minimax) computed here at 256 bits,
converted to powers of its variable and rounded to doubles; the script then measures the
rounded polynomial against the function on a dense grid and refuses degrees whose error
would reach the last bits of a double. Needs Debian's python3-mpmath.
"""
import sys
from pathlib import Path

import mpmath
from mpmath import mp, mpf

mp.prec = 256

HEADER = Path(__file__).resolve().parents[2] / "common" / "float_math_constants.h"

# The route band's quick sine and cosine of a float angle a, 0 <= a <= pi rounded up to a
# float: a = k / QUICK_STEPS + d with |d| <= 1 / (2 QUICK_STEPS), sin and cos of k / QUICK_STEPS
# from a table and of d from short polynomials in plain doubles. Their results need not be
# the last bit's: within QUICK_APPROXIMATION relative to the result before rounding, and
# QUICK_ROUNDED after (a unit of 2^-56, below the 2^-53 of rounding the sums themselves).
QUICK_STEPS = 64
QUICK_LAST_STEP = 201  # round(3.14159274 * 64): float(pi) lies above pi
QUICK_APPROXIMATION = mpf(2) ** -57
QUICK_ROUNDED = mpf(2) ** -56

# Tables of the arc tangent: t = min/max of |y| and |x| in [0, 1]; below SmallRatio a single
# odd polynomial, above it one polynomial per step of 1/AtanSteps around k / AtanSteps.
ATAN_STEPS = 32
ATAN_FIRST_STEP = 5
SMALL_RATIO = mpf(ATAN_FIRST_STEP - 0.5) / ATAN_STEPS
# The reduced angle of sine and cosine lies within pi/4 and a little (the quadrant comes
# from a rounded product).
REDUCED_LIMIT = mp.pi / 4 * (1 + mpf(2) ** -20)
# The degree is the lowest whose interpolant, before rounding its coefficients, stays within
# APPROXIMATION of the function (relative to the result it enters); rounded to doubles it
# must stay within ROUNDED, a sixteenth of a double's last place (rounding the leading
# coefficients alone costs about 2^-57).
APPROXIMATION = mpf(2) ** -64
ROUNDED = mpf(2) ** -57


def to_double(x):
    """Nearest double (mpmath rounds to nearest)."""
    value = float(mpf(x))
    assert abs(mpf(value) - x) <= abs(x) * mpf(2) ** -53
    return value


def split(x):
    hi = to_double(x)
    return hi, to_double(x - mpf(hi))


def top_bits(x, bits):
    """x rounded to `bits` significant bits: a double whose product with any integer below
    2^(53 - bits) is exact."""
    exponent = mpmath.floor(mpmath.log(abs(x), 2))
    scale = mpf(2) ** (bits - 1 - exponent)
    return to_double(mpmath.nint(x * scale) / scale)


def chebyshev_powers(f, lo, hi, degree):
    """Interpolates f at the Chebyshev points of [lo, hi]; returns the coefficients of
    powers of the variable (v - lo_shift) where v runs over [lo, hi] itself."""
    n = degree + 1
    nodes = [mpmath.cos(mp.pi * (2 * i + 1) / (2 * n)) for i in range(n)]
    mid, half = (lo + hi) / 2, (hi - lo) / 2
    values = [f(mid + half * u) for u in nodes]
    cheb = []
    for k in range(n):
        s = sum(values[i] * mpmath.cos(mp.pi * k * (2 * i + 1) / (2 * n)) for i in range(n))
        cheb.append(s * 2 / n)
    cheb[0] /= 2
    # Chebyshev polynomials in u as powers of u.
    t_prev, t_cur = [mpf(1)], [mpf(0), mpf(1)]
    powers_u = [mpf(0)] * n
    for k in range(n):
        tk = [mpf(1)] if k == 0 else t_cur if k == 1 else None
        if k >= 2:
            nxt = [mpf(0)] + [2 * c for c in t_cur]
            for i, c in enumerate(t_prev):
                nxt[i] -= c
            t_prev, t_cur = t_cur, nxt
            tk = t_cur
        for i, c in enumerate(tk):
            powers_u[i] += cheb[k] * c
    # u = (v - mid) / half: powers of v.
    powers_v = [mpf(0)] * n
    for i, c in enumerate(powers_u):
        # c * ((v - mid)/half)^i
        for j in range(i + 1):
            powers_v[j] += c * mpmath.binomial(i, j) * (-mid) ** (i - j) / half ** i
    return powers_v


def horner(coefficients, v):
    result = mpf(0)
    for c in reversed(coefficients):
        result = result * v + mpf(c)
    return result


def grid(lo, hi, count=1500):
    points = [lo + (hi - lo) * mpf(i) / (count - 1) for i in range(count)]
    # Chebyshev extrema as well, where an interpolant's error peaks.
    points += [(lo + hi) / 2 + (hi - lo) / 2 * mpmath.cos(mp.pi * i / 64) for i in range(65)]
    return points


def fit(name, f, lo, hi, weight, degrees, approximation=APPROXIMATION, rounded=ROUNDED):
    """Lowest degree whose polynomial keeps weight(v) * |p(v) - f(v)| within approximation;
    its coefficients rounded to doubles and the error of the rounded polynomial."""
    points = grid(lo, hi)
    for degree in degrees:
        exact = chebyshev_powers(f, lo, hi, degree)
        if max(weight(v) * abs(horner(exact, v) - f(v)) for v in points) > approximation:
            continue
        coefficients = [to_double(c) for c in exact]
        error = max(weight(v) * abs(horner(coefficients, v) - f(v)) for v in points)
        if error > rounded:
            raise SystemExit(f"{name}: rounded coefficients err by {float(error):.3g}")
        return coefficients, error
    raise SystemExit(f"{name}: no degree in {list(degrees)} reaches {float(approximation):.3g}")


def series(z, term, first, count=40):
    return sum(term(k) * z ** (k - first) for k in range(first, first + count))


def sine_tail(z):  # (sin r - r) / r^3 with z = r^2
    return series(z, lambda k: (-1) ** k / mpmath.factorial(2 * k + 1), 1)


def cosine_tail(z):  # (cos r - 1 + r^2/2) / r^4
    return series(z, lambda k: (-1) ** k / mpmath.factorial(2 * k), 2)


def atan_tail(z):  # (atan t - t) / t^3 with z = t^2
    return series(z, lambda k: mpf((-1) ** k) / (2 * k + 1), 1, 80)


def hexd(value):
    return float(value).hex()


def derive():
    out = []
    emit = out.append
    emit("// Generated by tools/math/derive_float_math.py from mpmath; do not edit by hand.")
    emit("// Rerun the script after changing it and commit both.")
    emit("#pragma once")
    emit("")
    emit("#include <cstdint>")
    emit("")
    emit("namespace float_math_constants {")
    emit("")

    pi_hi, pi_lo = split(mp.pi)
    half_pi_hi, half_pi_lo = split(mp.pi / 2)
    emit("// pi and pi/2 as a double and the rest.")
    emit(f"constexpr double PiHigh = {hexd(pi_hi)}, PiLow = {hexd(pi_lo)};")
    emit(f"constexpr double HalfPiHigh = {hexd(half_pi_hi)}, HalfPiLow = {hexd(half_pi_lo)};")
    emit(f"constexpr double QuarterPi = {hexd(to_double(mp.pi / 4))};")
    emit(f"constexpr double ThreeQuarterPi = {hexd(to_double(3 * mp.pi / 4))};")
    emit(f"constexpr double TwoOverPi = {hexd(to_double(2 / mp.pi))};")
    emit("")

    # pi/2 in four pieces: three of 30 bits (their products with a quadrant number below
    # 2^23 are exact) and the rest rounded to a double.
    rest = mp.pi / 2
    pieces = []
    for _ in range(3):
        piece = top_bits(rest, 30)
        pieces.append(piece)
        rest -= mpf(piece)
    pieces.append(to_double(rest))
    emit("// pi/2 = HalfPi1 + HalfPi2 + HalfPi3 + HalfPi4 to about 2^-143: the first three have")
    emit("// 30 significant bits each, so their products with quadrant numbers below 2^23 are exact.")
    for i, piece in enumerate(pieces):
        emit(f"constexpr double HalfPi{i + 1} = {hexd(piece)};")
    emit("")

    # Sine and cosine of the reduced angle r, |r| <= pi/4 (and a hair), z = r^2.
    z_max = REDUCED_LIMIT ** 2
    sine, sine_error = fit("sine", sine_tail, mpf(0), z_max,
                           lambda z: z / mpf(0.9), range(4, 12))
    cosine, cosine_error = fit("cosine", cosine_tail, mpf(0), z_max,
                               lambda z: z * z / mpf(0.7), range(4, 12))
    emit("// sin r = r + r^3 * SineTail(r^2), cos r = 1 - r^2/2 + r^4 * CosineTail(r^2) for")
    emit(f"// |r| <= pi/4; weighted errors {float(sine_error):.3g} and {float(cosine_error):.3g}"
         " relative to the result.")
    emit(f"constexpr double SineTail[{len(sine)}] = {{")
    emit("    " + ", ".join(hexd(c) for c in sine) + "};")
    emit(f"constexpr double CosineTail[{len(cosine)}] = {{")
    emit("    " + ", ".join(hexd(c) for c in cosine) + "};")
    emit("")

    # Quick sine and cosine of float angles: the steps' values and the polynomials of the
    # rest d, z = d^2.
    d_max = mpf(1) / (2 * QUICK_STEPS)
    quick_sine, quick_sine_error = fit("quick sine", sine_tail, mpf(0), d_max ** 2,
                                       lambda z: z / mpf(0.9), range(0, 6),
                                       QUICK_APPROXIMATION, QUICK_ROUNDED)
    quick_cosine, quick_cosine_error = fit("quick cosine", cosine_tail, mpf(0), d_max ** 2,
                                           lambda z: z * z, range(0, 6),
                                           QUICK_APPROXIMATION, QUICK_ROUNDED)
    emit(f"// The route band's quick sine and cosine of a float angle a in [0, pi]: a = k/{QUICK_STEPS} + d,")
    emit(f"// |d| <= 1/{2 * QUICK_STEPS}; sin d = d + d^3 * QuickSineTail(d^2) and")
    emit(f"// cos d = 1 - d^2/2 + d^4 * QuickCosineTail(d^2), weighted errors {float(quick_sine_error):.3g} and")
    emit(f"// {float(quick_cosine_error):.3g}; sin and cos of k/{QUICK_STEPS} for k = 0 to {QUICK_LAST_STEP}, each the nearest double.")
    emit(f"constexpr int QuickSteps = {QUICK_STEPS};")
    emit(f"constexpr int QuickLastStep = {QUICK_LAST_STEP};")
    emit(f"constexpr double QuickSineTail[{len(quick_sine)}] = {{")
    emit("    " + ", ".join(hexd(c) for c in quick_sine) + "};")
    emit(f"constexpr double QuickCosineTail[{len(quick_cosine)}] = {{")
    emit("    " + ", ".join(hexd(c) for c in quick_cosine) + "};")
    emit(f"constexpr double QuickStepSineCosine[{QUICK_LAST_STEP + 1}][2] = {{")
    for k in range(QUICK_LAST_STEP + 1):
        a = mpf(k) / QUICK_STEPS
        emit(f"    {{{hexd(to_double(mpmath.sin(a))) if k else '0.0'}, {hexd(to_double(mpmath.cos(a)))}}},")
    emit("};")
    emit("")

    # Arc tangent of small ratios.
    small, small_error = fit("atan small", atan_tail, mpf(0), SMALL_RATIO ** 2,
                             lambda z: z / mpf(0.99), range(3, 14))
    emit(f"// atan t = t + t^3 * AtanTail(t^2) for 0 <= t < {float(SMALL_RATIO)}; weighted error"
         f" {float(small_error):.3g}.")
    emit(f"constexpr int AtanSteps = {ATAN_STEPS};")
    emit(f"constexpr int AtanFirstStep = {ATAN_FIRST_STEP};")
    emit(f"constexpr double AtanTail[{len(small)}] = {{")
    emit("    " + ", ".join(hexd(c) for c in small) + "};")
    emit("")

    # One polynomial per step: atan(k/32 + d) for |d| <= 1/64, as powers of d.
    half_step = mpf(1) / (2 * ATAN_STEPS)
    rows, worst = [], mpf(0)
    for degree in range(5, 14):
        rows, worst = [], mpf(0)
        ok = True
        for k in range(ATAN_FIRST_STEP, ATAN_STEPS + 1):
            c = mpf(k) / ATAN_STEPS
            hi = half_step if k < ATAN_STEPS else mpf(0)
            f = lambda d, c=c: mpmath.atan(c + d)
            powers = chebyshev_powers(f, -half_step, hi, degree)
            lead_hi, lead_lo = split(powers[0])
            rest = [to_double(p) for p in powers[1:]]
            poly = lambda d: mpf(lead_hi) + mpf(lead_lo) + d * horner(rest, d)
            exact = lambda d: horner(powers, d)
            points = grid(-half_step, hi, 400)
            if max(abs(exact(d) - f(d)) / f(d) for d in points) > APPROXIMATION:
                ok = False
                break
            error = max(abs(poly(d) - f(d)) / f(d) for d in points)
            if error > ROUNDED:
                raise SystemExit(f"atan step {k}: rounded coefficients err by {float(error):.3g}")
            worst = max(worst, error)
            rows.append([lead_hi, lead_lo] + rest)
        if ok:
            break
    else:
        raise SystemExit("atan steps: no degree reaches 2^-64")
    emit(f"// atan(k/{ATAN_STEPS} + d) for |d| <= 1/{2 * ATAN_STEPS}, k = {ATAN_FIRST_STEP} to"
         f" {ATAN_STEPS}: its value at d = 0 as a double and")
    emit(f"// the rest, then the coefficients of d, d^2, ...; worst relative error"
         f" {float(worst):.3g}.")
    emit(f"constexpr int AtanStepTerms = {len(rows[0])};")
    emit(f"constexpr double AtanStep[{len(rows)}][AtanStepTerms] = {{")
    for row in rows:
        emit("    {" + ", ".join(hexd(c) for c in row) + "},")
    emit("};")
    emit("")

    # 2/pi in 32-bit words, first word the bits 2^-1 to 2^-32, for reducing angles of any
    # size: enough words for the largest double (2^1024) and a window of eight.
    words = 40
    with mp.workprec(32 * words + 64):
        scaled = int(mpmath.floor((2 / mp.pi) * mpf(2) ** (32 * words)))
    bits = []
    for i in range(words):
        bits.append((scaled >> (32 * (words - 1 - i))) & 0xFFFFFFFF)
    emit("// The binary digits of 2/pi, 32 to a word from 2^-1 on.")
    emit(f"constexpr uint32_t TwoOverPiBits[{words}] = {{")
    for i in range(0, words, 6):
        emit("    " + ", ".join(f"0x{w:08X}u" for w in bits[i:i + 6]) + ",")
    emit("};")
    emit("")
    emit("}  // namespace float_math_constants")
    return "\n".join(out) + "\n"


def main():
    text = derive()
    if "--check" in sys.argv:
        if HEADER.read_text() != text:
            print(f"{HEADER} differs from what the script derives")
            return 1
        print(f"{HEADER} is what the script derives")
        return 0
    HEADER.write_text(text)
    print(f"wrote {HEADER}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
