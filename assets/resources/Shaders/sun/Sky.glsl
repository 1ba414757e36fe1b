// The sky background: daylight from the analytic clear-sky model (coefficients from the
// atmosphere manager, the same formulas as its CPU twin), twilight, the night sky and the
// Milky Way. Drawn first, behind everything, on a dome round the observer. The sky's colour is
// smooth, so it is worked out per vertex of the dense dome; only the Milky Way picture is read per
// pixel, at a texture coordinate also worked out per vertex (the dome's triangles are a few
// degrees wide, so it stays within a fifth of a texel of the exact one; a software rasteriser
// spent a fifth of the frame on the per-pixel arc tangent and arc sine).
#pragma queue Sky
#pragma blend off
#pragma zwrite off
#pragma ztest always
#pragma cull off

uniform vec4 _PerezA;   // (Y, x, y) coefficients A..E
uniform vec4 _PerezB;
uniform vec4 _PerezC;
uniform vec4 _PerezD;
uniform vec4 _PerezE;
uniform vec4 _Zenith;   // (Y kcd/m², x, y, darkening)
uniform vec4 _Norm;     // Perez value at the zenith (Y, x, y), twilight glow strength
uniform vec4 _SunLifted;  // the Sun's direction, lifted to the horizon when below; w overcast
uniform vec4 _CustomLightDirection;  // to the Sun (the light's negated forward)
uniform mat4 _EquatorialFromWorld;   // scene direction -> J2000 equatorial direction
uniform sampler2D _MilkyWayTex;
uniform float _MilkyWay = 0.0;      // Milky Way strength (0 hides it)
uniform int _StarFieldOnly = 0;     // 1: stars only, no daylight
uniform float _Exposure = 0.07;
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;
uniform vec3 engine_CameraPosition;

const float PI = 3.14159265;
const vec3 NIGHT = vec3(0.02, 0.028, 0.05);

#ifdef VERTEX
in vec3 a_position;
out vec3 v_color;
out vec3 v_milkyUv;    // the Milky Way picture's (u, v) here, and u with its seam moved half a turn
out float v_milkyWay;  // the Milky Way's strength here (dark sky, clear of the horizon's haze)

float perez(float cosTheta, float gamma, float cosGamma, float A, float B, float C, float D, float E) {
    cosTheta = max(cosTheta, 0.01);
    return (1.0 + A * exp(B / cosTheta)) * (1.0 + C * exp(D * gamma) + E * cosGamma * cosGamma);
}

vec3 xyYToRgb(float x, float y, float Y) {
    y = max(y, 1e-4);
    float X = x / y * Y;
    float Z = (1.0 - x - y) / y * Y;
    return vec3(3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                0.0557 * X - 0.2040 * Y + 1.0570 * Z);
}

void main() {
    vec4 w = engine_ObjectToWorld * vec4(a_position, 1.0);
    gl_Position = engine_MatrixVP * w;
    vec3 dir = normalize(w.xyz - engine_CameraPosition);
    float up = max(dir.y, 0.0);
    vec3 d = normalize(vec3(dir.x, max(dir.y, 0.001), dir.z));
    vec3 rgb = vec3(0.0);
    float dayness = 0.0;
    if (_StarFieldOnly == 0) {
        vec3 s = normalize(_SunLifted.xyz);
        float cosGamma = clamp(dot(d, s), -1.0, 1.0);
        float gamma = acos(cosGamma);
        float Y = _Zenith.x * perez(d.y, gamma, cosGamma, _PerezA.x, _PerezB.x, _PerezC.x, _PerezD.x, _PerezE.x) / _Norm.x;
        float x = _Zenith.y * perez(d.y, gamma, cosGamma, _PerezA.y, _PerezB.y, _PerezC.y, _PerezD.y, _PerezE.y) / _Norm.y;
        float y = _Zenith.z * perez(d.y, gamma, cosGamma, _PerezA.z, _PerezB.z, _PerezC.z, _PerezD.z, _PerezE.z) / _Norm.z;
        float dark = _Zenith.w;
        float overcast = _SunLifted.w;
        vec2 hs = s.xz;
        vec2 hd = d.xz;
        float towardSun = length(hd) > 1e-5 ? dot(normalize(hd), normalize(hs)) : 0.0;
        float low = exp(-up * 6.0);
        rgb = xyYToRgb(x, y, Y) * _Exposure * dark;
        float sunSide = low * pow(max(towardSun, 0.0), 2.0);
        rgb *= mix(vec3(1.0), mix(vec3(0.35, 0.6, 1.5), vec3(1.1, 0.5, 0.25), sunSide), (1.0 - dark) * 0.9);
        float grey = _Zenith.x * _Exposure * 1.3 * dark;
        rgb = mix(rgb, vec3(grey * 0.92, grey * 0.95, grey), overcast);
        float haze = low * 0.5 * (1.0 - _Norm.w);
        rgb = mix(rgb, dot(rgb, vec3(0.3, 0.5, 0.2)) * vec3(0.85, 0.93, 1.08), haze);
        vec3 glow = vec3(1.0, 0.32, 0.08) * pow(max(towardSun, 0.0), 3.0) * low
                  + vec3(0.35, 0.22, 0.4) * max(-towardSun, 0.0) * low * 0.35;
        rgb += glow * _Norm.w * 0.2 * (1.0 - overcast * 0.7);
        rgb = pow(vec3(1.0) - exp(-max(rgb, vec3(0.0))), vec3(0.72));
        dayness = clamp(dot(rgb, vec3(0.3, 0.5, 0.2)) * 6.0, 0.0, 1.0);
    }
    v_color = max(rgb, NIGHT);
    vec3 e = normalize((_EquatorialFromWorld * vec4(dir, 0.0)).xyz);
    float u = atan(e.y, e.x) / (2.0 * PI);
    u = u < 0.0 ? u + 1.0 : u;
    v_milkyUv = vec3(u, asin(clamp(e.z, -1.0, 1.0)) / PI + 0.5, fract(u + 0.5));
    v_milkyWay = _MilkyWay * (1.0 - dayness) * smoothstep(0.0, 0.25, up);
}
#endif

#ifdef FRAGMENT
in vec3 v_color;
in vec3 v_milkyUv;
in float v_milkyWay;
out vec4 fragColor;

void main() {
    vec3 rgb = v_color;
    if (v_milkyWay > 0.002) {
        // Where a triangle spans the picture's seam (u from 1 back to 0) the other u runs smoothly.
        float u = fwidth(v_milkyUv.x) <= fwidth(v_milkyUv.z) ? v_milkyUv.x : fract(v_milkyUv.z + 0.5);
        float v = texture(_MilkyWayTex, vec2(u, v_milkyUv.y)).r;
        rgb += vec3(0.62, 0.66, 0.78) * (v * 0.14 + v * v * 0.16) * v_milkyWay;
    }
    fragColor = vec4(rgb, 1.0);
}
#endif
