// The ground below the horizon: an opaque lower hemisphere inside the star sphere, lit by the
// Sun's height ("_Light", 0.1 at night .. 1 at noon), fading into the horizon's colour.
// Smooth colours: worked out per vertex. "_Alpha" is the home screen's ground opacity (0 hides
// it: no colour, no depth).
#pragma queue Ground
#pragma blend alpha
#pragma zwrite off
#pragma cull off

uniform float _Light = 0.1;
uniform float _Alpha = 1.0;
uniform vec4 _Color = vec4(0.15, 0.16, 0.12, 1.0);
uniform vec4 _HorizonColor = vec4(0.02, 0.025, 0.04, 1.0);
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;
uniform vec3 engine_CameraPosition;

#ifdef VERTEX
in vec3 a_position;
out vec3 v_color;
void main() {
    vec4 w = engine_ObjectToWorld * vec4(a_position, 1.0);
    gl_Position = engine_MatrixVP * w;
    vec3 dir = normalize(w.xyz - engine_CameraPosition);
    float depth = clamp(-dir.y, 0.0, 1.0);
    vec3 ground = _Color.rgb * (0.25 + 0.75 * _Light) * (1.0 - 0.35 * depth);
    // A thin band of haze where the ground meets the sky (the mesh is dense there).
    float band = exp(-depth * 40.0);
    v_color = mix(ground, _HorizonColor.rgb * 0.7, band * 0.85);
}
#endif

#ifdef FRAGMENT
in vec3 v_color;
out vec4 fragColor;
void main() {
    if (_Alpha <= 0.001) discard;
    fragColor = vec4(v_color, clamp(_Alpha, 0.0, 1.0));
}
#endif
