// The forward shader of everything the renderer draws. So far the unlit
// features of the display list and the interface: transforms, the diffuse
// texture (also as an alpha-only mask), global and vertex colours, discrete
// alpha, a colour overlay, black and white and a flat colour. The fallback
// key (skip-transform and local-to-world only) must always build.
//
// Entry parameters are the program's interface: block parameters become
// uniform blocks, texture parameters samplers, others plain uniforms. Under
// OpenGL the locals "interpolated" and "fout" do not exist: their members
// are the varyings and outputs themselves, so they are declared for Metal
// only. No identifier may end in a rewritten prefix ("vin.", "half(" ...).
#include "UniformBlocks"

struct VertexIn {
    float3 position;
#ifdef TEXTURE_ENABLED
    float2 textureCoordDiffuse;
#endif
#ifdef VARYING_COLOR_ENABLED
    float4 color;
#endif
};

struct Interpolated {
    float4 fragPosition;
#ifdef TEXTURE_ENABLED
    float2 uv;
#endif
#ifdef VARYING_COLOR_ENABLED
    half4 vertexColor;
#endif
};

struct FragmentOut {
    float4 colorData [[color0]];
};

// Helpers are written in name order without prototypes, after
// "fragmentFunction": the fragment entry uses macros instead.
#define LUMINANCE(c) dot(c, half3(0.299, 0.587, 0.114))

Interpolated vertexFunction(VertexIn vin, Global uniGlobal, Transform uniTransform) {
#ifdef METAL
    Interpolated interpolated;
#endif
#if defined(SKIP_TRANSFORM_ENABLED)
    interpolated.fragPosition = float4(vin.position, 1.0);
#elif defined(LOCAL_TO_WORLD_TRANSFORM_ENABLED)
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix *
                                (uniTransform.transformMatrix * float4(vin.position, 1.0));
#else
    interpolated.fragPosition = uniTransform.transformMatrix * float4(vin.position, 1.0);
#endif
#ifdef TEXTURE_ENABLED
    interpolated.uv = vin.textureCoordDiffuse;
#endif
#ifdef VARYING_COLOR_ENABLED
    interpolated.vertexColor = half4(vin.color);
#endif
#ifdef METAL
    return interpolated;
#endif
}

FragmentOut fragmentFunction(Interpolated interpolated
#ifdef TEXTURE_ENABLED
    , texture2d textureDiffuse
#endif
#if defined(GLOBAL_COLOR) || defined(FLAT_COLOR_ENABLED)
    , float4 globalColor
#endif
#ifdef COLOR_OVERLAY_ENABLED
    , float4 colorOverlay
#endif
    ) {
#ifdef METAL
    FragmentOut fout;
#endif
    half4 color = half4(1.0);
#ifdef TEXTURE_ENABLED
#ifdef DIFFUSE_TEXTURE_IS_ALPHA_ONLY
    color.a = half(TEXTURE2DGET(textureDiffuse, interpolated.uv).ALPHA_TEXTURE_COMPONENT);
#else
    color = half4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
#endif
#endif
#ifdef VARYING_COLOR_ENABLED
    color *= interpolated.vertexColor;
#endif
#ifdef FLAT_COLOR_ENABLED
    color = half4(half3(globalColor.rgb), color.a * half(globalColor.a));
#elif defined(GLOBAL_COLOR)
    color *= half4(globalColor);
#endif
#ifdef DISCRETE_ALPHA_ENABLED
    if (color.a < half(0.5)) {
#ifdef METAL
        discard_fragment();
#else
        discard;
#endif
    }
    color.a = half(1.0);
#endif
#ifdef COLOR_OVERLAY_ENABLED
    color.rgb = mix(color.rgb, half3(colorOverlay.rgb), half(colorOverlay.a));
#endif
#ifdef BLACK_AND_WHITE_ENABLED
    color.rgb = half3(LUMINANCE(color.rgb));
#endif
    fout.colorData = float4(color);
#ifdef METAL
    return fout;
#endif
}
