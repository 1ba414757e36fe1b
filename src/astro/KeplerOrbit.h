#pragma once
// Two-body orbits about the Sun: Kepler's equation in its three forms and the orbit-plane ->
// ecliptic rotation. Angles in radians, distances in AU, times in days.
namespace kepler {

constexpr double kGauss = 0.01720209895;  // Gaussian gravitational constant, AU^1.5 / day

// Eccentric anomaly E for mean anomaly M and 0 ≤ e < 1 (Newton to machine precision).
double SolveElliptic(double M, double e);
// Hyperbolic anomaly H for mean anomaly M and e > 1 (Newton to 1e-12, at most 100 steps).
double SolveHyperbolic(double M, double e);
// Orbit-plane position (x toward perihelion) for perihelion distance q, any eccentricity e ≥ 0 and
// the time since perihelion, by universal variables: exact for ellipse, parabola and hyperbola,
// and well conditioned near e = 1.
void UniversalFromPerihelion(double q, double e, double daysFromPerihelion, double& xp, double& yp);
// Orbit plane -> ecliptic: inclination, longitude of the ascending node, argument of perihelion.
void OrbitToEcliptic(double xp, double yp, double inc, double node, double argPeri, double out[3]);

}  // namespace kepler
