/*
 * Carries a place to B1875 as a unit vector, through J2000, because eraPmat76 gives matrices from
 * J2000 to a date.
 */
#include "astro/Precession.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

RaDecDeg PrecessToB1875(double raDeg, double decDeg, double fromJd) {
    // J2000 -> B1875 after date -> J2000 (the transpose of J2000 -> date).
    double b1, b2;
    eraEpb2jd(1875.0, &b1, &b2);
    double toB1875[3][3], toDate[3][3];
    eraPmat76(b1, b2, toB1875);
    eraPmat76(fromJd, 0.0, toDate);
    double p[3], j2000[3], q[3];
    eraS2c(raDeg * ERFA_DD2R, decDeg * ERFA_DD2R, p);
    eraTrxp(toDate, p, j2000);
    eraRxp(toB1875, j2000, q);
    double ra = 0, dec = 0;
    eraC2s(q, &ra, &dec);
    // Converting an angle just under 2π to degrees may round to 360, which fmod turns into 0.
    return {std::fmod(eraAnp(ra) * ERFA_DR2D, 360.0), dec * ERFA_DR2D};
}
