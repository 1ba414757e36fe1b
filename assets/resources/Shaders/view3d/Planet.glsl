// A body of the 3D view: its map on a sphere, lit from "_LightDirection" (world, towards the Sun)
// with a little ambient light; "_Emissive" 1 (the Sun) shows the map unlit.
#pragma queue Geometry
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _LightDirection = vec4(0.0, 0.0, -1.0, 0.0);
uniform float _Ambient = 0.06;
uniform float _Emissive = 0.0;
#include "view3d/LitVertex.inc"

#ifdef FRAGMENT
in vec2 v_uv;
in vec3 v_normal;
out vec4 fragColor;
void main() {
    vec4 albedo = _Color * texture(_MainTex, v_uv);
    float lit = max(dot(normalize(v_normal), normalize(_LightDirection.xyz)), 0.0);
    float light = mix(_Ambient + (1.0 - _Ambient) * lit, 1.0, _Emissive);
    fragColor = vec4(albedo.rgb * light, 1.0);
}
#endif
