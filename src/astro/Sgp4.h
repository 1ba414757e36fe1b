#pragma once
// SGP4/SDP4 orbit propagation of NORAD mean elements (the published "Spacetrack report #3"
// model as revised in 2006, improved mode, WGS-72 constants). Output in the TEME frame:
// kilometres and kilometres per second.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Sgp4Elements {
    int satnum = 0;
    double epochJd = 0;     // UTC Julian date of the epoch
    double meanMotion = 0;  // revolutions per day (Kozai mean motion of the element set)
    double eccentricity = 0;
    double inclinationDeg = 0;
    double raanDeg = 0;
    double argPerigeeDeg = 0;
    double meanAnomalyDeg = 0;
    double bstar = 0;           // inverse Earth radii
    double meanMotionDot = 0;   // rev/day² (as carried, i.e. ṅ/2); not used by the model
    double meanMotionDdot = 0;  // rev/day³ (n̈/6); not used by the model
};

class Sgp4 {
public:
    // Error codes of the model.
    enum class Error {
        None = 0,
        MeanEccentricity = 1,
        MeanMotion = 2,
        PerturbedEccentricity = 3,
        SemiLatusRectum = 4,
        Decayed = 6
    };

    // Nothing (and *err set) when the elements cannot be propagated.
    static std::optional<Sgp4> Create(const Sgp4Elements& el, Error* err = nullptr);
    // Two-line element set; nothing when a line is malformed.
    static std::optional<Sgp4Elements> ParseTle(std::string_view line1, std::string_view line2);

    // Position r (km) and velocity v (km/s) in TEME at tsince minutes after the epoch.
    Error Propagate(double tsinceMinutes, double r[3], double v[3]) const;
    const Sgp4Elements& Elements() const { return el_; }

    struct State;  // the model's constants, fixed once initialised (copies share them)

private:
    Sgp4Elements el_;
    std::shared_ptr<const State> s_;
};
