// A solar-system body: a screen-facing sprite at the body's place, the disc's apparent size
// being the template's scale (never below _MinPixels). Premultiplied output: the Sun's glare
// adds light, the other bodies cover what lies behind them.
//   _Kind 0, a planet: wide views show a star-like point (colour _Color) sized and lit as a
//     catalogue star of the body's magnitude "_Magnitude" (one too faint for the star field is
//     not drawn); zooming in ("_Lerp" 1) shows the disc with its surface map ("_MainTexture";
//     a shaded disc without one), lit from "_SunDirection" (world, towards the Sun).
//   _Kind 1, the Sun: a limb-darkened disc with glare; "_Lerp" 1 shows its map without glare.
//   _Kind 2, the Moon with its phase: "_MoonPhase" (fraction of the synodic cycle, 0 new,
//     0.5 full) and "_AngleOffset" (degrees, the Sun's side on the screen as the phase manager
//     computes it from the camera's up and the Moon-to-Sun direction, 180 added below phase
//     0.5); "_MaskSoftness" the disc mask's edge (sharp, or soft while only the Sun and
//     the Moon are shown); "_BackgroundBlend" (1 by day) lets the sky show
//     through the pale daylight Moon; "_ShadowAlpha" the opacity of the dark side.
#pragma queue Bodies
#pragma blend premultiplied
#pragma zwrite off
#pragma cull off

#include "sky/StarSprite.inc"

uniform int _Kind = 0;
uniform sampler2D _MainTexture;
uniform float _MaskSoftness = 0.02;  // the disc mask's blurred edge, a fraction of the radius
uniform float _HasTexture = 0.0;
uniform vec4 _Color = vec4(1.0, 0.95, 0.85, 1.0);
uniform float _Lerp = 0.0;
uniform float _Alpha = 1.0;
uniform float _BlueMask = 0.0;
uniform float _EnableYCheck = 0.0;  // 1: a body below the horizon plane is not drawn
uniform float _MinPixels = 5.0;
uniform float _Magnitude = 0.0;  // a planet's typical apparent magnitude
uniform vec4 _SunDirection = vec4(0.0, 1.0, 0.0, 0.0);
uniform vec4 _PoleDirection = vec4(0.0, 1.0, 0.0, 0.0);  // the body's north (world): its map stands upright to it
uniform float _MoonPhase = 0.5;
uniform float _AngleOffset = 0.0;
uniform float _ShadowAlpha = 0.0;
uniform float _BackgroundBlend = 0.0;
uniform float _MoonNorth = 1.5707963;  // screen angle (radians from the right) of the sky's north at the Moon
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;
uniform mat4 engine_MatrixV;
uniform mat4 engine_MatrixP;
uniform vec4 engine_ScreenParams;
uniform vec3 engine_CameraPosition;

#ifdef VERTEX
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;  // disc coordinates: |v_uv| = 1 on the disc's edge, x to the screen's right
out vec3 v_right;
out vec3 v_up;
out vec3 v_toViewer;
out float v_worldY;
out vec4 v_point;  // a planet's point: quad radius, core radius (pixels), glow, intensity
out float v_pointScale;  // disc units to point-quad units
void main() {
    vec3 center = (engine_ObjectToWorld * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    float worldR = 0.5 * length(engine_ObjectToWorld[0].xyz);
    float dist = max(length(center - engine_CameraPosition), 1e-3);
    float discPx = max(worldR * engine_MatrixP[1][1] * engine_ScreenParams.y * 0.5 / dist,
                       _MinPixels * engine_ScreenParams.y / 1920.0);
    float margin = _Kind == 1 ? 6.0 : (_Kind == 2 ? 1.5 : 2.2);  // sprite radius over disc radius
    float halfPx = discPx * margin;
    v_point = vec4(1.0, 1.0, 0.0, 0.0);
    if (_Kind == 0) {
        float mEff = StarEffectiveMagnitude(_Magnitude, engine_MatrixP);
        float radiusPx, corePx, glow;
        StarSpriteSize(mEff, engine_ScreenParams, radiusPx, corePx, glow);
        // The star field's faintest sizes end at magnitude 9.
        float intensity = mEff > 9.0 ? 0.0 : clamp(pow(10.0, -0.2 * (mEff - 1.5)), 0.3, 1.0);
        v_point = vec4(radiusPx, corePx, glow, intensity);
        halfPx = max(halfPx, radiusPx);
    }
    v_pointScale = discPx / v_point.x;
    vec4 clip = engine_MatrixVP * vec4(center, 1.0);
    vec2 corner = a_uv * 2.0 - 1.0;
    clip.xy += corner * halfPx * 2.0 * engine_ScreenParams.zw * clip.w;
    gl_Position = clip;
    v_worldY = center.y;
    v_uv = corner * halfPx / discPx;
    v_right = vec3(engine_MatrixV[0][0], engine_MatrixV[1][0], engine_MatrixV[2][0]);
    v_up = vec3(engine_MatrixV[0][1], engine_MatrixV[1][1], engine_MatrixV[2][1]);
    v_toViewer = normalize(engine_CameraPosition - center);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec3 v_right;
in vec3 v_up;
in vec3 v_toViewer;
in float v_worldY;
in vec4 v_point;
in float v_pointScale;
out vec4 fragColor;
const float PI = 3.14159265;
const vec3 BLUE = vec3(0.25, 0.55, 1.0);

// Screen-frame sphere normal (x right, y up, z toward the viewer) under the disc point.
vec3 discNormal(vec2 uv) {
    vec2 q = uv / max(1.0, length(uv));
    return vec3(q, sqrt(max(0.0, 1.0 - dot(q, q))));
}

vec4 planet(float r) {
    vec3 tint = mix(_Color.rgb, BLUE, clamp(_BlueMask, 0.0, 1.0));
    float rp = r * v_pointScale;
    vec2 profile = rp < 1.0 ? StarProfile(rp * rp, v_point.x, v_point.y, v_point.z) : vec2(0.0);
    float point = profile.y * v_point.w;
    vec3 pointRgb = mix(tint, vec3(1.0), profile.x * 0.45);
    float edge = 1.0 - smoothstep(0.96, 1.04, r);
    vec3 ns = discNormal(v_uv);
    vec3 n = normalize(ns.x * v_right + ns.y * v_up + ns.z * v_toViewer);
    float lit = clamp(dot(n, normalize(_SunDirection.xyz)) * 1.6 + 0.1, 0.03, 1.0);
    vec3 surface = tint;
    if (_HasTexture > 0.5) {
        vec3 P = normalize(_PoleDirection.xyz);
        vec3 front = v_toViewer - P * dot(v_toViewer, P);
        front = dot(front, front) > 1e-8 ? normalize(front) : v_right;
        vec3 east = cross(P, front);
        vec2 uv = vec2(atan(dot(n, east), dot(n, front)) / (2.0 * PI) + 0.5, asin(clamp(dot(n, P), -1.0, 1.0)) / PI + 0.5);
        surface = texture(_MainTexture, uv).rgb;
    }
    vec3 rgb = mix(pointRgb, surface * lit, _Lerp);
    float a = mix(point, edge, _Lerp) * _Alpha;
    return vec4(rgb * a, a);
}

vec4 sun(float r) {
    float inside = 1.0 - smoothstep(0.97, 1.03, r);
    float mu = sqrt(max(0.0, 1.0 - min(r * r, 1.0)));
    // Glaring, the disc is as white as the glare round it; its map shows the limb darkening.
    vec3 limb = vec3(1.0, 1.0, 0.97);
    vec3 surface = vec3(1.0, 0.93, 0.82) * (0.55 + 0.45 * mu);
    if (_HasTexture > 0.5) surface = texture(_MainTexture, v_uv * 0.5 + 0.5).rgb * (0.7 + 0.3 * mu);
    float glare = (0.55 * exp(-(r - 1.0) * 1.6) * step(1.0, r) + 0.25 * exp(-r * 0.5)) * (1.0 - _Lerp);
    float fade = _Alpha * (1.0 - 0.9 * clamp(_BlueMask, 0.0, 1.0));
    // The disc covers the sky; the glare only adds to it.
    vec3 disc = mix(limb, surface, _Lerp) * inside;
    return vec4((disc + vec3(1.0, 0.93, 0.8) * glare * (1.0 - inside)) * fade, inside * fade);
}

vec4 moon(float r) {
    float soft = max(_MaskSoftness, 0.01);
    float mask = clamp((1.0 - r) / soft, 0.0, 1.0);
    if (mask < 0.003) return vec4(0.0);
    // The Sun's side on the screen (angle from the screen's right, counter-clockwise).
    float theta = radians(_MoonPhase < 0.5 ? -_AngleOffset : 180.0 - _AngleOffset);
    float phaseAngle = PI * abs(1.0 - 2.0 * _MoonPhase);  // Sun-Moon-observer angle
    vec3 toSun = vec3(sin(phaseAngle) * cos(theta), sin(phaseAngle) * sin(theta), cos(phaseAngle));
    vec3 n = discNormal(v_uv);
    float lit = smoothstep(-0.04, 0.04, dot(n, toSun));
    vec3 surface = vec3(0.78, 0.77, 0.74);
    if (_HasTexture > 0.5) {
        // The near side's map, centred on the disc, its north towards the sky's pole.
        float turn = 0.5 * PI - _MoonNorth;
        vec3 m = vec3(cos(turn) * n.x - sin(turn) * n.y, sin(turn) * n.x + cos(turn) * n.y, n.z);
        vec2 uv = vec2(0.5 + atan(m.x, m.z) / (2.0 * PI), 0.5 + asin(clamp(m.y, -1.0, 1.0)) / PI);
        surface = mix(surface, texture(_MainTexture, uv).rgb * 1.15, _Lerp);
    }
    vec3 bright = mix(surface, vec3(0.93, 0.94, 0.97), _BackgroundBlend * 0.6);
    vec3 rgb = mix(BLUE, bright, 1.0 - clamp(_BlueMask, 0.0, 1.0) * 0.5);
    float a = mask * mix(_ShadowAlpha, 1.0, lit) * _Alpha * (1.0 - 0.45 * _BackgroundBlend);
    return vec4(rgb * a, a);
}

void main() {
    if (_EnableYCheck > 0.5 && v_worldY < 0.0) discard;
    float r = length(v_uv);
    vec4 c = _Kind == 1 ? sun(r) : (_Kind == 2 ? moon(r) : planet(r));
    if (c.a < 0.003 && dot(c.rgb, c.rgb) < 1e-5) discard;
    fragColor = c;
}
#endif
