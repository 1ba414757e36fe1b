#pragma once
// Places of stars, the Sun, the planets, Pluto, the Moon, comets and asteroids for an observer.
//
// Common to every routine:
//  - _longitude east-positive, _latitude north-positive (geodetic, on the ellipsoid), degrees;
//  - _time is UTC (UT1 is taken equal to UTC; TT = UTC + ΔT from a published ΔT model);
//  - catalogue and orbital-element inputs are J2000 (equator/ecliptic and equinox J2000.0);
//  - results are apparent topocentric places: precession, nutation and annual aberration applied,
//    the observer's place on the Earth's surface taken into account, no refraction;
//  - returned altitude and azimuth are degrees, azimuth from north through east in [0, 360);
//    a returned distance is in astronomical units from the observer.
// The returned vectors are single precision (what the scene uses); the record is double.
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "astro/AstroTypes.h"
#include "astro/DateTime.h"

class CelestialCoordinates {
public:
    // A J2000 star: _ra in hours, _dec in degrees -> (altitude, azimuth).
    static glm::vec2 CalculateHorizontalCoordinatesStar(double _longitude, double _latitude, double _ra,
                                                        double _dec, DateTime _time);

    // The Sun (SUN) and the planets with Pluto from the published Keplerian elements for
    // approximate positions (1800–2050), light time included. MOON is passed to the Moon routine;
    // any other value gives the Sun's direction. -> (altitude, azimuth, distance).
    static glm::vec3 CalculateHorizontalCoordinatesPlanets(double _longitude, double _latitude,
                                                           PlanetName _name, DateTime _time,
                                                           PlanetPosData& posData);

    // The Moon from a truncated lunar theory (a few arcseconds), topocentric.
    static glm::vec3 CalculateHorizontalCoordinatesMoon(double _longitude, double _latitude, DateTime _time,
                                                        PlanetPosData& posData);

    // A comet from perihelion elements: q in AU, e (any value ≥ 0: ellipse, parabola, hyperbola),
    // i, Ω, ω in degrees (J2000 ecliptic), time of perihelion as a Julian date (TT).
    static glm::vec3 CalculateCometPosition(double _longitude, double _latitude, double perihelionDistance,
                                            double eccentricity, double inclination, double ascendingNode,
                                            double argOfPerihelion, double timeAtPerihelion, DateTime _time,
                                            PlanetPosData& posData);

    // An asteroid from osculating elements: a in AU, e < 1, angles in degrees (J2000 ecliptic),
    // mean anomaly M₀ at the epoch (Julian date, TT).
    static glm::vec3 CalculateAsteroidPosition(double _longitude, double _latitude, double orbitSemiMajorAxis,
                                               double orbitEccentricity, double orbitInclination,
                                               double orbitAscendingNode, double orbitArgOfPericenter,
                                               double orbitMeanAnomaly, double orbitEpoch, DateTime _time,
                                               PlanetPosData& posData);

    // The star conversion as a matrix, for many stars at one moment: M · u gives (east, up, north)
    // for a J2000 unit vector u = (cos δ cos α, cos δ sin α, sin δ); precession and nutation
    // included, annual aberration (≤ 20″) not. Scene position = R · (M · u) with the scene axes
    // (+x east, +y up, +z north). glm's column-major form: M[col][row].
    static glm::dmat3 J2000ToHorizonMatrix(double _longitude, double _latitude, DateTime _time);
    // Greenwich apparent sidereal time and local sidereal time (east longitude), degrees [0, 360).
    static double GreenwichSiderealDegrees(DateTime _time);
    static double LocalSiderealDegrees(DateTime _time, double _longitude);

    // Angle reduced to [0, 2π) (radians).
    static double Mod2Pi(double x);
    // Elliptic true anomaly (radians, [0, 2π)) for mean anomaly M (radians) and e < 1; Kepler's
    // equation solved to convergence.
    static double TrueAnomaly(double M, double e);
    // Hyperbolic anomaly H for mean anomaly M and e > 1 (Newton to 1e-12, at most 100 steps).
    static double HyperbolicKepler(double M, double e);
    static double CalculateHyperbolicTrueAnomaly(double M, double e);

    // Heliocentric ecliptic J2000 position (AU) of a body on a two-body orbit given by perihelion
    // distance q, eccentricity e, the angles in radians and the time from perihelion in days;
    // valid for every e (universal variables). Exposed for the tests and the ephemeris tool.
    static void TwoBodyPosition(double q, double e, double incRad, double nodeRad, double periRad,
                                double daysFromPerihelion, double out[3]);
};
