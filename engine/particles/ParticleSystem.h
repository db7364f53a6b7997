#pragma once
// The display object that owns a list of pooled particles of one kind
// (simple Particles moved by rates, or AdvancedParticles driven by their
// animations), updates them once a frame and draws them as quads.
//
// Every live system is on one global list in construction order; one
// AFTER_UPDATE_SCENE listener runs updateSystem on each of them. A system
// refuses new particles (null) while it holds maxParticles, the most quads
// it can draw.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleRecords.h"

namespace keld {

class Camera;

// The vertex streams a system writes its quads into while it draws: view-space
// positions (3 floats a vertex), texture coordinates (2 floats), colours and
// normals (4 bytes each). Any but the positions may be null (not written).
// The pointers advance as quads are written; at most `quadLimit` are.
struct ParticleQuadStreams {
    float* positions = nullptr;
    float* texCoords = nullptr;
    uint8_t* colors = nullptr;
    uint8_t* normals = nullptr;
    int32_t quadLimit = 0;
};

// Bytes one quad takes in each section of a system's vertex data.
inline constexpr uint32_t kQuadPositionBytes = 48;
inline constexpr uint32_t kQuadTexCoordBytes = 32;
inline constexpr uint32_t kQuadColorBytes = 16;
inline constexpr uint32_t kQuadNormalBytes = 16;

class ParticleSystem : public DisplayObject {
public:
    ParticleSystem();
    ParticleSystem(const std::string& texture, float width, float height);
    ~ParticleSystem() override;

    // --- Display-object overrides -------------------------------------------
    void setTexture(const std::string& name, float requestedW = 0.0f, float requestedH = 0.0f) override;
    void setTextureRegion(float x, float y, float regionWidth, float regionHeight) override;
    // Only particles made afterwards take the mode (the display object's own
    // camera facing is not used).
    void setBillboardMode(int mode) override { billboardMode = mode; }
    int getBillboardMode() const override { return billboardMode; }
    // A particle system draws only through the render queues.
    void drawDirect(const ShaderStateKey& target) override {}
    void setFrameLayout(int32_t frameCount, int32_t rows, int32_t columns) override;
    // Binds the loaded texture as the diffuse texture and turns texturing on.
    void updateTextureDimensions() override;
    void onTextureReleased() override;

    // --- Drawing hooks ----------------------------------------------------------
    // Culls particle by particle into visibleParticles; true when none is
    // visible.
    bool isCulled() override;
    // Stamps the frame, selects lights, then prepares and submits the record.
    void render() override;
    bool prepareRenderRecord(RenderRecord* record) override;
    void submitRenderRecord(RenderRecord* record) override;
    // Light selection at the system's own position.
    virtual bool updateLights(RenderRecord* record);
    // Writes the quads into the queue's batch streams and their indices,
    // rebased on the batch's vertex base.
    BatchWriteResult appendToBatch(KdShader* program, RenderQueue& queue, RenderRecord& record) override;
    // The own vertex buffer needs writing this frame: always, or for static
    // geometry only while an upload is pending.
    bool isDirectDrawReady() override;
    // Writes the quads into the record's current ring slot for the program
    // the lone draw uses; true when something is visible.
    bool prepareDirectDraw() override;
    bool loneGeometryReady(RenderRecord& record, KdShader* program) override;
    void fillLoneGeometry(RenderRecord& record) override;
    bool bindLoneGeometry(RenderRecord& record, KdRenderableObject& renderable, KdShaderPipeline* pipeline) override;
    // Points the primary draw range at the shared quad index buffer, keeping
    // the triangles it was prepared with (none without a buffer).
    virtual void reattachIndexBuffer();
    // One rectangle (ua, va, ub, vb) per frame of the frame grid, inset by
    // half a texel once the texture's size is known.
    virtual void buildFrameRects();
    // The rectangle of a particle's frame: wrapped into the rectangles, frame
    // 0 when not finite, the whole region without rectangles.
    const std::array<float, 4>& frameRect(float frame);
    // The layer's camera, or null.
    Camera* layerCamera() const;

    // --- Operations of particle systems --------------------------------------
    virtual bool drawsOnlyQuads() const { return true; }
    bool isEffect() const override { return false; }
    virtual void setStaticGeometry(bool on) { staticGeometry = uint8_t(on); }
    // The next update runs and the next draw culls and uploads again.
    virtual void invalidate();
    // Seconds of this frame on the particle clock: frameStep() times speed.
    virtual float stepTime();

    // Creation. Each returns null and changes nothing while the system holds
    // maxParticles particles (the first refusal is logged). The kind is not
    // checked: callers use the operations of the system's kind.
    virtual Particle* newParticle();
    virtual Particle* addParticle(int type);
    // A copy of `source` (rates 0 with resetRates) appended at the end.
    virtual Particle* cloneParticle(const Particle* source, bool resetRates);
    // One step of the rates; `index` counts the particles that survived so far.
    virtual void integrateParticle(Particle* p, int32_t index);
    virtual AdvancedParticle* newAdvancedParticle();
    virtual AdvancedParticle* addAdvancedParticle(int type);
    // A copy without animations.
    virtual AdvancedParticle* cloneAdvancedParticle(const AdvancedParticle* source);
    // The update of advanced particles: evaluates and releases the dead.
    virtual void updateParticles();
    // `count` creations of the system's kind; stops at the first refusal and
    // returns the last particle made (null when none).
    virtual ParticleLink* addParticles(int32_t count);
    virtual ParticleLink* addParticlesOfType(int32_t count, int type);

    // Ordering: a particle not in the list is linked in.
    virtual void moveParticleToFront(ParticleLink* p);
    virtual void moveParticleToBack(ParticleLink* p);
    virtual void clearParticles();
    // Releases every particle whose type equals `type` as a 16-bit value.
    virtual void removeParticlesOfType(int type);
    // Unlinks a simple particle, ends its animations and returns it to its pool.
    virtual void releaseParticle(Particle* p);
    // The per-frame update.
    virtual void updateSystem();

    // Writes the quads of the visible particles (culling mode 1: of the list,
    // skipping the nearly transparent) in view space; returns the quads
    // written. Without a layer camera none (logged once).
    virtual int32_t fillQuads(ParticleQuadStreams& streams);
    virtual int32_t fillParticleQuads(ParticleQuadStreams& streams);
    virtual int32_t fillAdvancedParticleQuads(ParticleQuadStreams& streams);

    int32_t getParticleCount() const { return particleCount; }
    // The particle at `index` from the first; null outside 0 .. count - 1.
    ParticleLink* getParticleAt(int32_t index) const;
    void setLit();
    // 1 additive, 2 subtractive, anything else normal (0).
    void setBlendMode(int mode);

    // --- The global list ------------------------------------------------------
    static ParticleSystem* firstSystem();
    static int32_t systemCount();
    // updateSystem on every system in list order. A system unlinked during
    // the walk (its own or another's deletion) never breaks it.
    static void updateAllSystems();

    // --- Members --------------------------------------------------------------
    uint8_t clearInvisibleParticles = 0;  // alpha <= 0 is released by the update
    uint8_t integrationMode = 0;          // 0 per update, 1 per second, other per 1/30 s
    float defaultParticleSize = 20.0f;
    float speed = 1.0f;
    uint8_t repeatingAnimations = 0;
    ParticleLink* firstParticle = nullptr;
    ParticleLink* lastParticle = nullptr;
    int32_t particleCount = 0;
    int32_t maxParticles = 0;
    ParticleSystem* prevSystem = nullptr;
    ParticleSystem* nextSystem = nullptr;
    int32_t blendMode = 0;
    std::vector<ParticleLink*> visibleParticles;
    int32_t quadCount = 0;
    int32_t visibleCount = 0;
    uint8_t updatePending = 1;
    uint8_t uploadPending = 1;
    uint8_t staticGeometry = 0;
    uint8_t advanced = 0;
    std::vector<std::array<float, 4>> frameRects;
    uint8_t frameRectsDirty = 1;
    uint8_t iterating = 0;
    uint8_t clearing = 0;

protected:
    // The renderable flag follows the particle count.
    void refreshDrawable();
    // Room for one more particle; logs the first refusal.
    bool hasRoom();
    void append(ParticleLink* p);
    // Takes a linked particle out of the list.
    void unlink(ParticleLink* p);
    bool isLinked(const ParticleLink* p) const { return p->next || p == lastParticle; }
    // Returns an advanced particle and its array to their pools.
    static void freeAdvanced(AdvancedParticle* p);

private:
    void initialise();
    void linkSystem();
    void unlinkSystem();
    // The visible lists of ended systems serve the next systems that grow
    // (a battle's short-lived effects stop allocating once the first have
    // peaked); at most 32 are kept.
    static void spareVisibleList(std::vector<ParticleLink*>& list);
    // Sizes the list to `wanted`, taking the smallest spare that holds it
    // when the list cannot.
    static void growVisibleList(std::vector<ParticleLink*>& list, size_t wanted);
    void releaseAll();

    float integrationFactor(float step) const;
    // Bytes of the vertex data of `quads` quads for a program, with the
    // sections' offsets (0 for an absent one, whose flag is clear).
    uint32_t layoutSections(KdShader* program, int32_t quads);
    // Advanced particles that pass the sphere test with the system's own
    // alpha, at most maxParticles.
    int32_t countVisibleAdvanced() const;
    template <class P>
    int32_t fillQuadsOf(ParticleQuadStreams& streams);

    uint8_t refusalLogged_ = 0;
    // Filling without a layer camera is logged once.
    uint8_t cameraMissingLogged_ = 0;
    // The program of this frame's lone draw and its sections in the vertex
    // buffer: positions, texture coordinates, colours, normals.
    KdShader* loneProgram_ = nullptr;
    uint32_t sectionOffsets_[4] = {};
    uint8_t sectionPresent_[4] = {};
    // The whole texture region, drawn when there are no frame rectangles.
    std::array<float, 4> regionRect_ = {0.0f, 0.0f, 1.0f, 1.0f};
    // Set while updateSystem integrates, with the step and factor it took.
    uint8_t integrating_ = 0;
    float integrationStep_ = 0.0f;
    float integrationFactor_ = 0.0f;
};

}  // namespace keld
