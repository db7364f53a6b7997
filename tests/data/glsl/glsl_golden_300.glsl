#define VERSION 300
#extension GL_EXT_shader_framebuffer_fetch : require
#define USE_EXT_FBO_FETCH 1
#define ENGINE_VERSION 300
#ifndef VERTEX_SHADER
precision highp float;
precision lowp int;
#endif
#ifdef VERTEX_SHADER
#define varying out
#else
#define varying in
#endif
#define instanceId gl_InstanceID
#define vertexId gl_VertexID
#define texture2D(P1, P2) texture(P1, P2)
#define texture2DMipBias(P1, P2, P3) texture(P1, P2, P3)
#define textureCube(P1, P2) texture(P1, P2)
#define texture3D(P1, P2) texture(P1, P2)
#define texture2DLodEXT(P1, P2, P3) textureLod(P1, P2, P3)
#define textureCubeLodEXT(P1, P2, P3) textureLod(P1, P2, P3)
#define shadow2DEXT(P1, P2) texture(P1, P2)
#define u8texture2d lowp usampler2D
#define u16texture2d mediump usampler2D
#define u32texture2d highp usampler2D
#define u8sampler2D lowp usampler2D
#define u16sampler2D mediump usampler2D
#define u32sampler2D highp usampler2D
#define sampler2DLow lowp sampler2D
#define sampler2DHigh highp sampler2D
#define sampler2DArrayLow lowp sampler2DArray
#define sampler2DArrayHigh highp sampler2DArray
#define samplerCube lowp samplerCube
#define sampler2DShadow lowp sampler2DShadow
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


#define TINT(c, k) ((c) * (k))


struct LightSet { 
	float4 lights [4];
	float strength;
};

varying float2 uv;
#ifdef FRAGMENT_SHADER
#define fragPosition gl_FragCoord
layout(location = 0) inout float4 colorData;
uniform sampler2DLow textureDiffuse;
layout(std140) uniform Global {
	float4x4 cameraProjectionAndTransformMatrix;
	float4 lights[4];
	float time;
} uniGlobal;
uniform float4 tints[2];
void main() {


    float4 texel = TEXTURE2DGET(textureDiffuse,              uv);
         colorData = TINT(colorData + texel, uniGlobal.lights[1]) + tints[1] * _alf4(1.0);

}

#endif



float2 funcScale(float2 uv,float k) {


    return uv * _alf2(k, 2.0);

}

#ifdef VERTEX_SHADER
in float3 position;
in float2 textureCoordDiffuse;
layout(std140) uniform Global {
	float4x4 cameraProjectionAndTransformMatrix;
	float4 lights[4];
	float time;
} uniGlobal;
void main() {

float4 fragPosition; 

                 fragPosition = uniGlobal.cameraProjectionAndTransformMatrix * float4(    position, 1.0);
                 uv = funcScale(    textureCoordDiffuse, uniGlobal.time);
gl_Position = fragPosition;


}

#endif



