#version 430
// Places every high-definition star on the sky sphere for one UTC time and place.
// Double precision throughout (GLSL has no double sin/cos, so they are evaluated here);
// only the written position is float. Mirrors the CPU twin step for step.
#pragma kernel CalculateHorizontalCoordinates
layout(local_size_x = 64) in;

layout(std430) readonly buffer StarData { vec2 starData[]; };  // (ra hours, dec degrees)
layout(std430) writeonly buffer OutputPositions { float outputPositions[]; };  // xyz per star
layout(std430) readonly buffer StarMagnitudes { float starMagnitudes[]; };
layout(std430) readonly buffer StarColors { vec4 starColors[]; };
layout(std430) writeonly buffer DebugOutput { vec4 debugOutput[]; };

// J2000 equator -> scene (x east, y zenith, z north) for the time and place: three columns.
layout(std430) readonly buffer SkyMatrix { double skyMatrix[]; };
uniform float SphereRadius;
uniform int StarDataCount;

const double PI_2 = 1.5707963267948966LF;
const double DEG = 0.017453292519943295LF;

// sin and cos of r in [-pi/4, pi/4] by their series (the rest is below double rounding).
double SinSeries(double r) {
    double r2 = r * r;
    double t = r, s = r;
    for (int k = 1; k <= 9; ++k) { t *= -r2 / double((2 * k) * (2 * k + 1)); s += t; }
    return s;
}
double CosSeries(double r) {
    double r2 = r * r;
    double t = 1.0LF, s = 1.0LF;
    for (int k = 1; k <= 9; ++k) { t *= -r2 / double((2 * k - 1) * (2 * k)); s += t; }
    return s;
}
// (sin x, cos x) by quadrant reduction.
dvec2 SinCos(double x) {
    double q = floor(x / PI_2 + 0.5LF);
    double r = x - q * PI_2;
    int quadrant = int(q - 4.0LF * floor(q / 4.0LF));
    double s = SinSeries(r), c = CosSeries(r);
    if (quadrant == 0) return dvec2(s, c);
    if (quadrant == 1) return dvec2(c, -s);
    if (quadrant == 2) return dvec2(-s, -c);
    return dvec2(-c, s);
}

void CalculateHorizontalCoordinates() {
    uint i = gl_GlobalInvocationID.x;
    if (int(i) >= StarDataCount) return;
    vec2 rd = starData[i];
    dvec2 a = SinCos(double(rd.x) * 15.0LF * DEG);
    dvec2 d = SinCos(double(rd.y) * DEG);
    dvec3 e = dvec3(d.y * a.y, d.y * a.x, d.x);
    dvec3 c0 = dvec3(skyMatrix[0], skyMatrix[1], skyMatrix[2]);
    dvec3 c1 = dvec3(skyMatrix[3], skyMatrix[4], skyMatrix[5]);
    dvec3 c2 = dvec3(skyMatrix[6], skyMatrix[7], skyMatrix[8]);
    dvec3 p = (c0 * e.x + c1 * e.y + c2 * e.z) * double(SphereRadius);
    outputPositions[3 * i + 0] = float(p.x);
    outputPositions[3 * i + 1] = float(p.y);
    outputPositions[3 * i + 2] = float(p.z);
    debugOutput[i] = vec4(starMagnitudes[i], starColors[i].a, 0.0, 0.0);
}
