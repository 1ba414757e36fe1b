// Kepler's equation in its three forms and the two-body orbit.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/CelestialCoordinates.h"
#include "astro/KeplerOrbit.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// The k of Barker's equation and of the period 2π·sqrt(a³)/k used below.
constexpr double kK = 0.01720209895;
}  // namespace

TEST(Kepler, EllipticConvergesForEveryEccentricity) {
    for (double e : {0.0, 0.2056, 0.5, 0.9, 0.99, 0.999999})
        for (double M : {-3.0, -0.001, 0.0, 1e-6, 0.3, 1.0, 3.1, 6.0, 100.0}) {
            const double E = kepler::SolveElliptic(M, e);
            // The root is put back into the equation, so no reference values are needed. M isn't
            // reduced to one turn: for M = 100 the solver must return an E near 100, not its
            // remainder. The tolerance grows with |M| as rounding does.
            EXPECT_NEAR(E - e * std::sin(E), M, 1e-11 * (1 + std::fabs(M))) << "e " << e << " M " << M;
        }
    // e = 0 gives E = M and ν = M.
    EXPECT_NEAR(CelestialCoordinates::TrueAnomaly(1.0, 0.0), 1.0, 1e-15);
}

TEST(Kepler, HyperbolicConverges) {
    for (double e : {1.001, 1.05, 1.2, 3.0})
        for (double M : {-50.0, -0.1, 0.01, 2.0, 80.0}) {
            const double H = CelestialCoordinates::HyperbolicKepler(M, e);
            EXPECT_NEAR(e * std::sinh(H) - H, M, 1e-9 * (1 + std::fabs(M))) << e << " " << M;
        }
}

TEST(Kepler, ParabolaFollowsBarkersEquation) {
    // tan(ν/2) + tan³(ν/2)/3 = k·t / sqrt(2q³)
    for (double q : {0.1, 0.8, 2.5})
        for (double t : {-100.0, -10.0, 0.0, 0.5, 10.0, 400.0}) {
            double x, y;
            kepler::UniversalFromPerihelion(q, 1.0, t, x, y);
            // x points to perihelion and y along the motion there, so atan2(y, x) is the true
            // anomaly ν, negative before perihelion.
            const double s = std::tan(std::atan2(y, x) / 2);
            EXPECT_NEAR(s + s * s * s / 3, kK * t / std::sqrt(2 * q * q * q), 1e-10) << q << " " << t;
            // On a parabola r = q·(1 + tan²(ν/2)), which is q itself at t = 0.
            EXPECT_NEAR(std::hypot(x, y), q * (1 + s * s), 1e-10);
        }
}

TEST(Kepler, ConicsMeetContinuouslyAtTheParabola) {
    // Ellipse, parabola and hyperbola next to e = 1 agree, near perihelion and far from it; the
    // near-parabolic ellipse moves off perihelion.
    for (double t : {0.01, 1.0, 10.0, 200.0}) {
        double xp, yp;
        kepler::UniversalFromPerihelion(0.5, 1.0, t, xp, yp);
        // Formulas that divide by 1 - e lose their digits this close to 1; the same code path must
        // stay within 1e-6 of the parabola on both sides.
        for (double e : {1 - 1e-9, 1 - 1e-11, 1 + 1e-11, 1 + 1e-9}) {
            double x, y;
            kepler::UniversalFromPerihelion(0.5, e, t, x, y);
            EXPECT_NEAR(x, xp, 1e-6) << e << " " << t;
            EXPECT_NEAR(y, yp, 1e-6) << e << " " << t;
        }
    }
    double x, y;
    kepler::UniversalFromPerihelion(0.5, 0.9999, 5.0, x, y);
    EXPECT_GT(std::hypot(x, y), 0.5 + 1e-3);
    EXPECT_GT(y, 0.0);
    // An ellipse after whole periods is back at perihelion.
    const double a = 2.0, e = 0.6, q = a * (1 - e), P = 2 * kPi * std::sqrt(a * a * a) / kK;
    // Here q = 2·(1 - 0.6) = 0.8, and three periods must lead back to (0.8, 0), so the solver has
    // to cope with several revolutions.
    kepler::UniversalFromPerihelion(q, e, 3 * P, x, y);
    EXPECT_NEAR(x, q, 1e-8);
    EXPECT_NEAR(y, 0.0, 1e-8);
}

TEST(Kepler, CometBranchesGiveFinitePlaces) {
    const DateTime t = DateTime::Make(2025, 1, 1);
    // Perihelion lies ten days after t, so the comet is still inbound and the time from perihelion
    // is negative.
    const double tp = t.JulianDate() + 10;
    for (double e : {0.5, 0.999, 1.0, 1.0 + 1e-11, 1.001, 2.0}) {
        PlanetPosData pd;
        const glm::vec3 r =
            CelestialCoordinates::CalculateCometPosition(116.38, 39.9, 0.9, e, 10, 20, 30, tp, t, pd);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && r.z > 0) << e;
        EXPECT_GE(pd.ra, 0.0);
        EXPECT_LT(pd.ra, 360.0);
    }
}

TEST(Kepler, ElementsWithoutAnOrbitAreRefused) {
    const DateTime t = DateTime::Make(2025, 1, 1);
    PlanetPosData pd;
    // Refusal is shown by an altitude of -90, not by an exception. The three calls cover a
    // perihelion distance of 0, an asteroid with e above 1 and a negative semi-major axis.
    EXPECT_EQ(CelestialCoordinates::CalculateCometPosition(0, 0, 0.0, 0.5, 1, 2, 3, 2460000.5, t, pd).x,
              -90.0f);
    EXPECT_EQ(CelestialCoordinates::CalculateAsteroidPosition(0, 0, 2.5, 1.2, 1, 2, 3, 4, 2460000.5, t, pd).x,
              -90.0f);
    EXPECT_EQ(CelestialCoordinates::CalculateAsteroidPosition(0, 0, -1, 0.1, 1, 2, 3, 4, 2460000.5, t, pd).x,
              -90.0f);
    // The output record carries the mark too, so a caller that reads only pd sees the refusal.
    EXPECT_EQ(pd.alt, -90.0);
}

TEST(Kepler, SunAtJ2000) {
    PlanetPosData pd;
    CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(0, 0, PlanetName::SUN,
                                                                DateTime::Make(2000, 1, 1, 12), pd);
    EXPECT_NEAR(pd.distance, 0.983, 0.002);
    // Right ascension is in degrees here, whereas the star functions take hours: 281.3 is about
    // 18.75 h.
    EXPECT_NEAR(pd.ra, 281.3, 0.3);
    // Outside the table: the Sun's direction.
    PlanetPosData other;
    CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(0, 0, static_cast<PlanetName>(42),
                                                                DateTime::Make(2000, 1, 1, 12), other);
    // An enumerator with no table entry must fall back to the Sun instead of reading past the
    // table.
    EXPECT_NEAR(other.ra, pd.ra, 1e-9);
}
