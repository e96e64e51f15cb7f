#!/usr/bin/python3
"""Steps the cameras' angle wrap one step at a time, as the loop is described: while the
angle is at least pi, 2 pi off in double precision and stored as a float; while it is below
-pi, 2 pi on. Prints the float each angle ends with and the number of steps, or that the
loop never ends (from 2^27 + 16 on a step no longer changes the float). The expected rows
of the cameras' wrap table (tests/camera/all_cameras_tests.cpp) come from here.

    /usr/bin/python3 tools/math/angle_wrap_steps.py                 # the table's angles
    /usr/bin/python3 tools/math/angle_wrap_steps.py 1024 -7.5       # any angles

The rows at 2^27 step about 18 million times: a minute or so.
"""
import struct
import sys

PI = 3.141592653589793


def to_float(value):
    """The nearest 32-bit float (round to nearest even), as a Python float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def wrap_by_steps(angle):
    """(wrapped float, steps), or None where a step leaves the float as it was."""
    angle = to_float(angle)
    steps = 0
    while angle >= PI:
        stepped = to_float(angle - 2.0 * PI)
        if stepped == angle:
            return None
        angle, steps = stepped, steps + 1
    while angle < -PI:
        stepped = to_float(angle + 2.0 * PI)
        if stepped == angle:
            return None
        angle, steps = stepped, steps + 1
    return angle, steps


TABLE_ANGLES = [3.14159274, -3.14159274, 4.0, -7.0, 6.5, 1.0, 10.0, -100.0, 1024.0, -1024.0,
                1500.0, 2000.0, 100000.0, -100000.0, 524288.375, 2097151.0, 134217728.0,
                -134217728.0, 134217744.0, -134217744.0]


def main():
    angles = [float(a) for a in sys.argv[1:]] or TABLE_ANGLES
    for angle in angles:
        result = wrap_by_steps(angle)
        if result is None:
            print(f"{to_float(angle)!r:>16}: the loop never ends")
        else:
            print(f"{to_float(angle)!r:>16}: {result[0]:.9g} after {result[1]} steps")


if __name__ == "__main__":
    main()
