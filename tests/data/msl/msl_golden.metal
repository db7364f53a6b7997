#include <metal_stdlib>
using namespace metal;

#define METAL 1
#define CAT(x, y) CAT_I(x, y)
#define CAT_I(x, y) x ## y
#define lowfloat4 half4
#define bitfieldExtract(a, o, n) extract_bits(a, o, n)
#define gl_VertexID vertexId
#define TEXTURE2DGET_BY_UINT(tex, uvInt) tex.read(uint2(uvInt), 0)
#define TEXTURE2DGET(tex, uv) tex.sample(CAT(tex, Sampler), uv)
#define TEXTURE2DMIPBIASGET(tex, uv, b) tex.sample(CAT(tex, Sampler), uv, bias(b))
#define TEXTURE2DSHADOWGET(tex, uv) tex.sample_compare(CAT(tex, Sampler), uv.xy, uv.z)
#define TEXTURE2DGETLOD(tex, uv, lev) tex.sample(CAT(tex, Sampler), uv, level(lev))
#define TEXTURECUBEGET(tex, uvw) tex.sample(CAT(tex, Sampler), uvw)
#define TEXTURECUBEGETLOD(tex, uvw, lev) tex.sample(CAT(tex, Sampler), uvw, level(lev))
#define TEXTUREDEPTHGET(tex, uv) tex.sample(CAT(tex, Sampler), uv)
#define discard discard_fragment()
#define atan(y, x) atan2(y, x)

#define TINT(c, k) ((c) * (k))

struct FragmentOut { 
	float4 colorData [[color(0)]];
	float4 glow [[color(3), raster_order_group(1)]];
};

struct Global { 
	float4x4 cameraProjectionAndTransformMatrix;
	float4 lights [4];
	float time;
};

struct Interpolated { 
	float4 fragPosition [[position]];
	float2 uv;
	half3 normal;
	lowfloat4 tint;
	uint viewport [[viewport_array_index]];
};

struct LightSet { 
	float4 lights [4];
	float strength;
};

struct Transform { 
	float4x4 transformMatrix;
};

struct VertexIn { 
	float3 position [[attribute(0)]];
	float4 instanceTransform_0 [[attribute(1)]];
	float4 instanceTransform_1 [[attribute(2)]];
	float4 instanceTransform_2 [[attribute(3)]];
	float4 instanceTransform_3 [[attribute(4)]];
	float3 normal [[attribute(5)]];
	float2 textureCoordDiffuse [[attribute(6)]];
};

fragment FragmentOut fragmentFunction(
	Interpolated interpolated [[ stage_in ]],
	const device Global &uniGlobal [[buffer(0)]],
	const device float4 &a [[buffer(9)]],
	const device float2 *b [[buffer(10)]],
	const device Transform &uniTransform [[buffer(1)]],
	texture2d<half> textureDiffuse [[texture(0)]], 
	sampler textureDiffuseSampler [[sampler(0)]],
	texture2d<uchar, access::read> textureMixMask [[texture(1)]],
	depth2d<float> textureShadowMap [[texture(2)]], 
	sampler textureShadowMapSampler [[sampler(2)]],
	texturecube<half> textureReflectionMap [[texture(3)]], 
	sampler textureReflectionMapSampler [[sampler(3)]],
	depth2d<float> textureDepthMap [[texture(4)]], 
	sampler textureDepthMapSampler [[sampler(4)]],
	texture2d<half> textureLightMap [[texture(5)]], 
	sampler textureLightMapSampler [[sampler(5)]],
	const half4 glowIn [[color(3), raster_order_group(1)]]) {

	FragmentOut fout;


    float4 texel = float4(TEXTURE2DGET(textureDiffuse, interpolated.uv));
    float4 biased = float4(TEXTURE2DMIPBIASGET(textureLightMap, interpolated.uv, -1.0));
    uint4 mask = uint4(TEXTURE2DGET_BY_UINT(textureMixMask, interpolated.fragPosition.xy));
    float lit = TEXTURE2DSHADOWGET(textureShadowMap, float3(interpolated.uv, 0.5));
    float depth = TEXTUREDEPTHGET(textureDepthMap, interpolated.uv);
    float3 sky = float3(TEXTURECUBEGET(textureReflectionMap, float3(interpolated.uv, 1.0)).rgb);
    float3 skyBlur = float3(TEXTURECUBEGETLOD(textureReflectionMap, float3(interpolated.uv, 1.0), 2.0).rgb);
    uint bits = bitfieldExtract(mask.x, 0, 4);
    if (depth > 0.99) discard;
    fout.colorData = TINT(texel + biased + a, uniGlobal.lights[1]) * lit + float4(b[2], float(bits), 1.0) +
                     uniTransform.transformMatrix * float4(sky + skyBlur, 0.0) + float4(interpolated.tint);
    fout.glow = float4(glowIn) * 0.5;

	return fout;
}

float funcA(
	float x) {


    return atan(x, -1.0) * 2.0;

}

vertex Interpolated vertexFunction(
	const uint instanceId [[ instance_id ]],
	const uint vertexId [[ vertex_id ]],
	VertexIn vin [[ stage_in ]],
	texture2d<half> texturePositionKeyframeData [[texture(15)]], 
	sampler texturePositionKeyframeDataSampler [[sampler(15)]],
	texture2d<half> textureDiffuse [[texture(1)]], 
	sampler textureDiffuseSampler [[sampler(1)]],
	const device Global &uniGlobal [[buffer(0)]],
	const device float &c [[buffer(9)]]) {

	Interpolated interpolated;

	interpolated.viewport = instanceId % 4;

	float4x4 instanceTransform = float4x4(vin.instanceTransform_0, vin.instanceTransform_1, vin.instanceTransform_2, vin.instanceTransform_3);


    float4 keyframe = float4(TEXTURE2DGETLOD(texturePositionKeyframeData, float2(float(gl_VertexID) / 64.0, 0.5), 0.0));
    float4 world =     instanceTransform * float4(vin.position + keyframe.xyz, 1.0);
    interpolated.fragPosition = uniGlobal.cameraProjectionAndTransformMatrix * world;
    interpolated.uv = vin.textureCoordDiffuse * funcA(c);
    interpolated.normal = half3(vin.normal);
    interpolated.tint = lowfloat4(1.0);

	return interpolated;
}

