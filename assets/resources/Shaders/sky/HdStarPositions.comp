#version 430
// Places every high-definition star on the sky sphere for one UTC time and place.
// Double precision throughout (GLSL has no double sin/cos, so they are evaluated here);
// only the written position is float. Mirrors the CPU twin step for step.
layout(local_size_x = 64) in;

layout(std430, binding = 0) readonly buffer StarData { vec2 starData[]; };  // (ra hours, dec degrees)
layout(std430, binding = 1) writeonly buffer OutputPositions { float outputPositions[]; };  // xyz per star
layout(std430, binding = 2) readonly buffer StarMagnitudes { float starMagnitudes[]; };
layout(std430, binding = 3) readonly buffer StarColors { vec4 starColors[]; };
layout(std430, binding = 4) writeonly buffer DebugOutput { vec4 debugOutput[]; };

// J2000 equator -> scene (x east, y zenith, z north) for the time and place, columns.
uniform dvec3 EquatorToScene0;
uniform dvec3 EquatorToScene1;
uniform dvec3 EquatorToScene2;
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

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (int(i) >= StarDataCount) return;
    vec2 rd = starData[i];
    dvec2 a = SinCos(double(rd.x) * 15.0LF * DEG);
    dvec2 d = SinCos(double(rd.y) * DEG);
    dvec3 e = dvec3(d.y * a.y, d.y * a.x, d.x);
    dvec3 p = (EquatorToScene0 * e.x + EquatorToScene1 * e.y + EquatorToScene2 * e.z) * double(SphereRadius);
    outputPositions[3 * i + 0] = float(p.x);
    outputPositions[3 * i + 1] = float(p.y);
    outputPositions[3 * i + 2] = float(p.z);
    debugOutput[i] = vec4(starMagnitudes[i], starColors[i].a, 0.0, 0.0);
}
