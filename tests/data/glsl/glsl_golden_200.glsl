#define VERSION 200
#define ENGINE_VERSION 300
#ifndef VERTEX_SHADER
precision highp float;
precision lowp int;
#endif
#ifdef VERTEX_SHADER
#define in attribute
#endif
#define sampler2DLow lowp sampler2D
#define texture2DMipBias(P1, P2, P3) texture2D(P1, P2, P3)
#if defined(VERTEX_SHADER) || defined(GL_FRAGMENT_PRECISION_HIGH)
#define sampler2DHigh highp sampler2D
#else
#define sampler2DHigh mediump sampler2D
#endif
#define lowfloat4 lowp vec4
#define half4 mediump vec4
#define half3 mediump vec3
#define half2 mediump vec2
#define half mediump float
#define int4 ivec4
#define int3 ivec3
#define int2 ivec2
#define uint4 uvec4
#define uint3 uvec3
#define uint2 uvec2
#define uchar4 lowp uvec4
#define uchar3 lowp uvec3
#define uchar2 lowp uvec2
#define _int4 uint4
#define _int3 uint3
#define _int2 uint2
#define _int uint
#define _char4 uchar4
#define _char3 uchar3
#define _char2 uchar2
#define _alf4 vec4
#define _alf3 vec3
#define _alf2 vec2
#define _alf float
#define float4 vec4
#define float3 vec3
#define float2 vec2
#define float4x4 mat4
#define float3x3 mat3
#define half4x4 mediump mat4
#define half3x3 mediump mat3
#define TEXTURE2DGET_BY_UINT(tex, uvInt) texelFetch(tex, uvInt, 0)
#define TEXTURE2DGET(tex, uv) texture2D(tex, uv)
#define TEXTURE2DMIPBIASGET(tex, uv, bias) texture2DMipBias(tex, uv, bias)
#define TEXTURE2DSHADOWGET(tex, uv) shadow2DEXT(tex, uv)
#define TEXTURE2DGETLOD(tex, uv, level) texture2DLodEXT(tex, uv, level)
#define TEXTURE3DGET(tex, uvw) texture3D(tex, uvw)
#define TEXTURECUBEGETLOD(tex, uvw, level) textureCubeLodEXT(tex, uvw, level)
#define TEXTURECUBEGET(tex, uvw) textureCube(tex, uvw)
#define TEXTUREDEPTHGET(tex, uv) texture2D(tex, uv).r
#define TEXTUREDEPTH3DGET(tex, uvw) texture2D(tex, uvw).r
#undef uchar4
#define uchar4 highp float4
#undef uchar3
#define uchar3 highp float3
#undef uchar2
#define uchar2 highp float2
#undef uint
#define uint int


#define TINT(c, k) ((c) * (k))


struct LightSet { 
	float4 lights [4];
	float strength;
};

varying float2 uv;
#ifdef FRAGMENT_SHADER
#define fragPosition gl_FragCoord
uniform sampler2DLow textureDiffuse;
uniform float4x4 cameraProjectionAndTransformMatrix;
uniform float4 lights[4];
uniform float time;
uniform float4 tints[2];
void main() {

lowp vec4 colorData;

    float4 texel = TEXTURE2DGET(textureDiffuse,              uv);
         colorData = TINT(colorData + texel,           lights[1]) + tints[1] * _alf4(1.0);
gl_FragColor = colorData;


}

#endif



float2 funcScale(float2 uv,float k) {


    return uv * _alf2(k, 2.0);

}

#ifdef VERTEX_SHADER
in float3 position;
in float2 textureCoordDiffuse;
uniform float4x4 cameraProjectionAndTransformMatrix;
uniform float4 lights[4];
uniform float time;
void main() {

float4 fragPosition; 

                 fragPosition =           cameraProjectionAndTransformMatrix * float4(    position, 1.0);
                 uv = funcScale(    textureCoordDiffuse,           time);
gl_Position = fragPosition;


}

#endif



