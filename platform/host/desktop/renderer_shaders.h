// GLSL ES 3.00 sources, shared with WebGL 2.
#pragma once

#include <string_view>

namespace platform::shaders {

// Instanced meshes: per-vertex position, normal and paint; per-instance model and colour.
inline constexpr std::string_view kMeshVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPaint;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColour;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform bool uBillboard;
out vec3 vNormal;
out vec4 vColour;
out vec3 vWorld;
out vec2 vLocal;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 world;
    if (uBillboard) {
        float size = length(iModel0.xyz);
        world = iModel3.xyz + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * size;
        vNormal = uCameraPosition - world;
    } else {
        world = (model * vec4(aPosition, 1.0)).xyz;
        // For rotation times scale the inverse transpose is the model over the squared scales.
        vec3 scale2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
        vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-12)));
    }
    // A fixed paint is the part's own, its opacity included: a see-through gate keeps its frame.
    vColour = mix(vec4(iColour.rgb * aPaint.rgb, iColour.a), vec4(aPaint.rgb, 1.0), aPaint.a);
    vWorld = world;
    vLocal = aPosition.xy;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Unlit meshes skip the sun and ambient terms but still get fog, which changes the colour and
// never the alpha. The ambient goes by n.y: 1 takes the sky colour, -1 the ground colour, 0 an
// even mix. A negative uRoundFade switches the round fade off; otherwise alpha falls to nothing at
// 0.5 from the mesh's local origin, and the uniform has to stay below 0.5 because smoothstep is
// undefined when its edges meet or cross. uFog holds the start and end distances: with (20, 60) a
// fragment 30 away is a quarter fogged. The 0.001 floor avoids a division by zero when both are
// equal.
inline constexpr std::string_view kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec4 vColour;
in vec3 vWorld;
in vec2 vLocal;
uniform bool uLit;
uniform bool uFlat;
uniform float uRoundFade;
uniform vec3 uCameraPosition;
uniform vec3 uTowardsSun;
uniform vec3 uSunColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColour;
uniform vec2 uFog;
out vec4 fragColour;
void main() {
    vec3 colour = vColour.rgb;
    float alpha = vColour.a;
    if (uLit) {
        // Flat meshes share their vertices: the face's own normal comes from the surface. It is
        // turned to the camera, then away again where the camera sees a face from behind (a
        // see-through gate's far side), as a vertex normal would be.
        vec3 n = normalize(vNormal);
        if (uFlat) {
            n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
            if ((dot(n, uCameraPosition - vWorld) < 0.0) == gl_FrontFacing) n = -n;
        }
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        colour *= ambient + uSunColour * max(dot(n, uTowardsSun), 0.0);
    }
    if (uRoundFade >= 0.0) alpha *= 1.0 - smoothstep(uRoundFade, 0.5, length(vLocal));
    float fog = clamp((distance(vWorld, uCameraPosition) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColour = vec4(mix(colour, uFogColour, fog), alpha);
}
)";

// Sprites: one quad per instance, its picture from the atlas.
inline constexpr std::string_view kSpriteVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iModel0;
layout(location = 2) in vec4 iModel1;
layout(location = 3) in vec4 iModel2;
layout(location = 4) in vec4 iModel3;
layout(location = 5) in vec4 iColour;
layout(location = 6) in vec4 iUv;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vec2 t = aCorner + 0.5;
    vUv = vec2(mix(iUv.x, iUv.z, t.x), mix(iUv.w, iUv.y, t.y));
    vColour = iColour;
    gl_Position = uViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aCorner, 0.0, 1.0);
}
)";

// Flat triangles (UI, 3D labels): position, atlas coordinate, colour.
inline constexpr std::string_view kFlatVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// The atlas holds distances: 0.5 is the edge; the ramp is a pixel wide at any scale.
// uOutline above 0 rings the shape with a dark edge that far out (0.1 is a texel of a glyph),
// so labels read over any ground.
inline constexpr std::string_view kDistanceFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uAtlas;
uniform float uOutline;
out vec4 fragColour;
void main() {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.004);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float ring = uOutline > 0.0 ? 0.8 * smoothstep(0.5 - uOutline - w, 0.5 - uOutline + w, d) : 0.0;
    float a = vColour.a * max(fill, ring);
    if (a <= 0.0) discard;
    fragColour = vec4(mix(vec3(0.07, 0.08, 0.12), vColour.rgb, fill), a);
}
)";

}  // namespace platform::shaders
