#!/usr/bin/env python3
"""Reference numbers for the flight tests, worked out from the written rules alone.

This is a transcription of the launch (club table, 2.14 face rotation, launch vectors) and of
the airborne part of one integration step (trial step, drag, lift, gravity, the low three bits
cleared), written from the rules and not from the game's code, for a ball on level ground at
height 0 with no wind. It stops at the first step whose trial point is under the ground and
arrives hard enough to bounce (reaction / g / n_y above 10), which is where the first landing
is recorded, and reports the landing step, the carry (start to the point where the step meets
the ground) and the apex. Run it and copy the numbers into ballflight_test.cpp:

    python3 tests/sim/flight_reference.py
"""
import math

PI = 3.1415927
G = 9.80665
R = 0.0213
DT = 0.025
CLUBS = {  # head speed, loft, face axis tilt (degrees), coefficient
    0: (45, 11, 45, 1.56),
    11: (38, 28, 40, 1.41),
    17: (31, 55, 34.5, 1.35),
}


def trunc(x):
    return int(math.trunc(x))


def rot14(sn, cs, p, q):
    # 64-bit products, arithmetic shift (Python's >> floors, as an arithmetic shift does)
    return (cs * p - sn * q) >> 14, (sn * p + cs * q) >> 14


def launch(club, power=1.0, path=0.0, face=0.0, aim=0.0):
    hs, loft_d, tilt_d, _ = CLUBS[club]
    loft = loft_d * PI / 180
    tilt = tilt_d * PI / 180
    theta = path / 2 + face
    st, ct = trunc(math.sin(theta) * 16384), trunc(math.cos(theta) * 16384)
    sa, ca = trunc(math.sin(tilt) * 16384), trunc(math.cos(tilt) * 16384)
    X, Y, Z = 0, trunc(math.sin(loft) * 65536), trunc(math.cos(loft) * 65536)
    Y, X = rot14(sa, ca, Y, X)
    Z, X = rot14(st, ct, Z, X)
    X, Y = rot14(sa, ca, X, Y)
    D = math.atan2(X, Z) + path / 2
    E = math.asin(Y / 65536)
    speed = power * hs
    sE, cE, sD, cD = math.sin(E), math.cos(E), math.sin(D), math.cos(D)
    p = cD * cE
    r = math.sqrt(1 - p * p)
    a1, a2 = sD / r, sE * cD / r
    w = speed * r * (1.3 - 0.4 * r * r) / 1.461333333333 / 0.0213
    vn = 1.517341040462 * speed * p
    vt = 0.00852 * w
    v = [vt * a1, vn * sE - vt * cE * a2, vn * cE + vt * sE * a2]
    s = [w * a2, w * cE * a1, -w * sE * a1]
    # square hit: D2 = D, turned by pi + aim + D about the vertical
    phi = PI + aim + D
    c, sn = math.cos(phi), math.sin(phi)
    v = [v[0] * c - v[2] * sn, v[1], v[0] * sn + v[2] * c]
    s = [s[0] * c - s[2] * sn, s[1], s[0] * sn + s[2] * c]
    return dict(X=X, Y=Y, Z=Z, D=D, E=E, ball_speed=math.sqrt(vn * vn + vt * vt), spin=w,
                v=v, s=s, launch_deg=math.degrees(math.atan2(v[1], math.hypot(v[0], v[2]))))


def fly(v, s, f_roll):
    x = y = z = 0
    apex = 0
    step = 0
    while True:
        tx = x + trunc(v[0] * DT * 65536)
        ty = y + trunc(v[1] * DT * 65536)
        tz = z + trunc(v[2] * DT * 65536)
        if ty <= 0:
            speed = math.sqrt(sum(c * c for c in v))
            depth = -ty / 65536
            a = depth / (1 - f_roll * v[1] / speed) / DT ** 2 + G
            if a / G > 10:
                t = y / (y - ty)  # level ground: one interpolation is exact
                lx = x + trunc((tx - x) * t)
                lz = z + trunc((tz - z) * t)
                carry = math.sqrt((lx / 65536) ** 2 + (lz / 65536) ** 2)
                return step, carry, apex / 65536, (x, y, z)
            raise RuntimeError("rolled in without a bounce")
        # air forces, after the position
        decay = math.exp(-0.06 * DT)
        s = [c * decay for c in s]
        U = math.sqrt(sum(c * c for c in v))
        S_len = math.sqrt(sum(c * c for c in s))
        k = U * 0.0187 * DT
        ratio = R * S_len / U
        drag = k * (0.227 + 0.278 * ratio)
        lift = k * math.sqrt(ratio) * (0.58 - 0.24 * ratio) / S_len
        cross = [v[1] * s[2] - v[2] * s[1], v[2] * s[0] - v[0] * s[2], v[0] * s[1] - v[1] * s[0]]
        v = [v[i] + lift * cross[i] - drag * v[i] for i in range(3)]
        v[1] -= G * DT
        x, y, z = tx & ~7, ty & ~7, tz & ~7
        apex = max(apex, y)
        step += 1


if __name__ == "__main__":
    f_fairway = trunc(120 * 0.66 + 180 * (1 - 0.66)) / 1000  # demo MATTER.TXT, ground 66
    for club in (0, 11, 17):
        L = launch(club)
        step, carry, apex, last = fly(L["v"], L["s"], f_fairway)
        print(f"club {club}: X={L['X']} Y={L['Y']} Z={L['Z']} E={L['E']:.9f} "
              f"speed={L['ball_speed']:.9f} spin={L['spin']:.9f} launch={L['launch_deg']:.9f} "
              f"v={[round(c, 9) for c in L['v']]} s={[round(c, 9) for c in L['s']]}")
        print(f"   landing step {step} carry {carry:.6f} m apex {apex:.6f} m")
