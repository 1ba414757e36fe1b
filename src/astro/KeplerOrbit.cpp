/*
 * Finds where a body is on its two-body orbit and turns orbit-plane positions into ecliptic ones.
 * The elliptic and hyperbolic solvers return an anomaly, while the universal solver goes straight
 * from perihelion distance and time to a position in the orbit plane, the input OrbitToEcliptic
 * rotates. No state is kept between calls.
 */
#include "astro/KeplerOrbit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kepler {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Stumpff functions c2(z), c3(z), with series near zero where the closed forms cancel.
void Stumpff(double z, double& c2, double& c3) {
    // At z = 0 the closed forms would be 0/0; the series gives 1/2 and 1/6 there, which is the
    // parabola's case (α = 0).
    if (std::fabs(z) < 0.1) {
        c2 = 1.0 / 2 - z / 24 + z * z / 720 - z * z * z / 40320 + z * z * z * z / 3628800;
        c3 = 1.0 / 6 - z / 120 + z * z / 5040 - z * z * z / 362880 + z * z * z * z / 39916800;
    } else if (z > 0) {
        const double s = std::sqrt(z);
        c2 = (1 - std::cos(s)) / z;
        c3 = (s - std::sin(s)) / (s * z);
    } else {
        const double s = std::sqrt(-z);
        c2 = (std::cosh(s) - 1) / -z;
        c3 = (std::sinh(s) - s) / (s * -z);
    }
}
}  // namespace

double SolveElliptic(double M, double e) {
    if (e < 0) e = 0;
    // Keeps the Newton divisor 1 − e·cos E above zero, even at E = 0.
    if (e > 1 - 1e-12) e = 1 - 1e-12;
    // Work in (−π, π] so the starter is good for every e.
    double m = std::remainder(M, 2 * kPi);
    // The whole turns taken off here are added back on return, so E stays in M's revolution: M = 7
    // gives m ≈ 0.717 and base = 2π.
    const double base = M - m;
    double E = m + (m >= 0 ? 0.85 : -0.85) * e;
    for (int k = 0; k < 100; ++k) {
        const double f = E - e * std::sin(E) - m;
        const double d = f / (1 - e * std::cos(E));
        E -= d;
        if (std::fabs(d) <= 1e-15 * (1 + std::fabs(E))) break;
    }
    return E + base;
}

double SolveHyperbolic(double M, double e) {
    // The equation is odd in H, so the starter is built for |M| and then given M's sign. With e >
    // 1 the divisor e·cosh H − 1 stays positive.
    double H = std::log(2 * std::fabs(M) / e + 1.8);
    if (M < 0) H = -H;
    for (int k = 0; k < 100; ++k) {
        const double d = (e * std::sinh(H) - H - M) / (e * std::cosh(H) - 1);
        H -= d;
        if (std::fabs(d) < 1e-12) break;
    }
    return H;
}

void UniversalFromPerihelion(double q, double e, double dt, double& xp, double& yp) {
    // Kepler in universal form from perihelion (radial velocity zero there):
    //   k·dt = q·x + e·x³·c3(α·x²),  α = (1 − e)/q,  dF/dx = r = q + e·x²·c2(α·x²) > 0.
    const double k = kGauss;
    const double alpha = (1 - e) / q;
    const double target = k * dt;
    auto F = [&](double x, double& r) {
        double c2, c3;
        Stumpff(alpha * x * x, c2, c3);
        r = q + e * x * x * c2;
        return q * x + e * x * x * x * c3 - target;
    };
    // F is increasing: bracket the root, then Newton kept inside the bracket.
    double lo = 0, hi = 0, r;
    double x = target / q;
    // The estimate smaller in size wins, which keeps the start from overshooting far out. With e =
    // 0 the linear one stands, and it is already the root.
    if (e > 0) {
        const double xc = std::cbrt(6 * std::fabs(target) / e);  // parabola-like growth
        if (std::fabs(xc) < std::fabs(x)) x = target >= 0 ? xc : -xc;
    }
    // F(0) = −target, so zero is a valid end of the bracket on one side; the other end is doubled
    // outward until F changes sign.
    if (target >= 0) {
        lo = 0;
        hi = std::max(x, 1e-12);
        for (int k2 = 0; k2 < 200 && F(hi, r) < 0; ++k2) hi *= 2;
    } else {
        hi = 0;
        lo = std::min(x, -1e-12);
        for (int k2 = 0; k2 < 200 && F(lo, r) > 0; ++k2) lo *= 2;
    }
    x = std::clamp(x, lo, hi);
    for (int it = 0; it < 200; ++it) {
        const double f = F(x, r);
        if (f == 0) break;
        if (f < 0)
            lo = x;
        else
            hi = x;
        double xn = x - f / r;
        // The negated test also sends a NaN step to bisection.
        if (!(xn > lo && xn < hi)) xn = 0.5 * (lo + hi);
        if (std::fabs(xn - x) <= 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(xn))) {
            x = xn;
            break;
        }
        x = xn;
    }
    double c2, c3;
    Stumpff(alpha * x * x, c2, c3);
    const double f = 1 - x * x * c2 / q;           // Lagrange f (r0 = q)
    const double g = dt - x * x * x * c3 / k;      // Lagrange g, days
    const double v0 = k * std::sqrt((1 + e) / q);  // perihelion speed, AU/day
    // At perihelion the position is (q, 0) and the velocity (0, v0), so f scales only x and g only
    // y.
    xp = q * f;
    yp = v0 * g;
}

void OrbitToEcliptic(double xp, double yp, double inc, double node, double argPeri, double out[3]) {
    const double cO = std::cos(node), sO = std::sin(node);
    const double cw = std::cos(argPeri), sw = std::sin(argPeri);
    const double ci = std::cos(inc), si = std::sin(inc);
    out[0] = (cO * cw - sO * sw * ci) * xp + (-cO * sw - sO * cw * ci) * yp;
    out[1] = (sO * cw + cO * sw * ci) * xp + (-sO * sw + cO * cw * ci) * yp;
    out[2] = (sw * si) * xp + (cw * si) * yp;
}

}  // namespace kepler
