// The ground below the horizon: an opaque lower hemisphere inside the star sphere, lit by the
// Sun's height ("_Light", 0.1 at night .. 1 at noon), fading into the horizon's colour.
#pragma queue Geometry
#pragma blend off
#pragma cull off

uniform float _Light = 0.1;
uniform vec4 _Color = vec4(0.085, 0.09, 0.07, 1.0);
uniform vec4 _HorizonColor = vec4(0.02, 0.025, 0.04, 1.0);
uniform mat4 engine_ObjectToWorld;
uniform mat4 engine_MatrixVP;
uniform vec3 engine_CameraPosition;

#ifdef VERTEX
in vec3 a_position;
out vec3 v_world;
void main() {
    vec4 w = engine_ObjectToWorld * vec4(a_position, 1.0);
    v_world = w.xyz;
    gl_Position = engine_MatrixVP * w;
}
#endif

#ifdef FRAGMENT
in vec3 v_world;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(v_world - engine_CameraPosition);
    if (dir.y > 0.0) discard;
    float depth = clamp(-dir.y, 0.0, 1.0);
    vec3 ground = _Color.rgb * (0.25 + 0.75 * _Light) * (1.0 - 0.35 * depth);
    // A thin band of haze where the ground meets the sky.
    float band = exp(-depth * 40.0);
    vec3 rgb = mix(ground, _HorizonColor.rgb * 0.7, band * 0.85);
    fragColor = vec4(rgb, 1.0);
}
#endif
