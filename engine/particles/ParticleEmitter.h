#pragma once
// The data-driven particle effect. Its particles are AdvancedParticles whose
// animations come from keyframes, kept per particle type (slots 0 to 21) and
// track (ids 0 to 24). A definition read once is shared between emitters
// (sharedTypes); an emitter that changes a shared type works on its own copy
// of that type from then on, so the shared records never change.
//
// Type record access: typeRefs[i] when typeRefs is not empty, else entry i
// of *sharedTypes when set, else entry i of types; none past the end.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/Effect.h"
#include "engine/particles/Keyframe.h"
#include "engine/particles/ParticleTerms.h"

namespace keld {

class AnimatorObject;
class Data;

// Type slots and keyframe positions a definition can fill.
inline constexpr int32_t kEmitterTypeCount = 22;
inline constexpr int32_t kKeyframePositions = 6;
// Type 13 animates the emitter object itself.
inline constexpr int32_t kEmitterSelfType = 13;
// The animator kind of emission progress animations.
inline constexpr uint8_t kEmissionAnimationKind = 5;
// What a particle of the parsed shape shows (shapeKind): flat quads or one
// object per particle.
inline constexpr int32_t kShapeObjectModel = 13;
inline constexpr int32_t kShapeObjectQuad = 15;
inline constexpr int32_t kShapeObjectSphere = 16;
inline constexpr int32_t kShapeObjectBox = 17;
inline constexpr int32_t kShapeObjectTube = 18;
inline constexpr int32_t kShapeObjectCylinder = 19;

struct TypeRecord {
    bool vacant = true;  // no data filled the slot
    // Keyframes by track id. A deque, so appending keeps earlier keyframes
    // where they are.
    std::array<std::deque<Keyframe>, kTrackCount> tracks;
};

// One keyframe a spawn builds, as compiled for its type: the keyframe itself
// (its values are read when it builds), where it stands, the shape keyframe
// a position track draws its distribution from, and its leading variable
// terms resolved to the variables' values.
struct CompiledKeyframe {
    const Keyframe* keyframe = nullptr;
    const Keyframe* shape = nullptr;
    int32_t track = 0;
    int32_t position = 0;     // real keyframes before it on its track
    bool firstOfTrack = false;  // the track's sums start again here
    // Per list (start, end, time, delay): its leading variable terms and the
    // first of its factors in KeyframeCache::factors.
    uint32_t leadingCounts[4] = {};
    uint32_t factorCounts[4] = {};
    uint32_t firstFactor[4] = {};
};

// A leading variable term that changes a value: the bound it scales and the
// variable's value (a node of `variables`, which stays where it is).
struct VariableFactor {
    bool maximum = false;
    const float* value = nullptr;
};

// The keyframes of one type in the order a spawn builds them, compiled when
// the type's keyframes, the track order or the variables change, so a spawn
// walks one array instead of every track.
struct KeyframeCache {
    int32_t stamp = -1;  // keyframeStamp when compiled; -1 never
    const TypeRecord* record = nullptr;
    std::vector<int32_t> order;  // trackOrder when compiled
    uint32_t trackSizes[kTrackCount] = {};
    std::vector<CompiledKeyframe> keyframes;
    std::vector<VariableFactor> factors;
};

struct EmissionProgress {
    float scheduled = 0.0f;  // animated from 0 to total
    float emitted = 0.0f;    // whole particles spawned so far
    float total = 0.0f;
};

// The x/y/z animations built for the particle being set up.
struct PathTrack {
    int32_t track = 0;
    int32_t ease = 0;
    float start = 0.0f;
    float end = 0.0f;
    float time = 0.0f;
    float delay = 0.0f;
    float repeat = 0.0f;
    int32_t loops = 0;
};

class ParticleEmitter : public Effect {
public:
    struct SortGroupHead {
        int32_t group;
        AdvancedParticle* first;
    };
    struct LastParticle {
        int32_t type;
        AdvancedParticle* particle;
    };
    struct ActiveType {
        int32_t type;
        Keyframe* creationSound;
    };
    struct PathTransform {
        float rx = 0.0f, ry = 0.0f, rz = 0.0f;  // degrees
        float scale = 1.0f;
    };

    explicit ParticleEmitter(Effect* parent = nullptr);
    ~ParticleEmitter() override;

    // --- Overrides of base operations ---------------------------------------
    void applyAttributes(const Data& node) override;
    bool drawsOnlyQuads() const override { return shapeObjects.empty(); }
    AdvancedParticle* addAdvancedParticle(int type) override;
    void updateParticles() override;
    void clearParticles() override;
    void updateSystem() override;
    void trigger() override;
    void finish() override;
    bool isComplete() override;
    // Stores under "var" + name unless the name already begins with "var".
    void setVariable(const std::string& name, float value) override;
    void setChildrenDirection(float x, float y, float z) override;
    // Type 0's (1's, 2's) r, g, b, times one random brightness in
    // [clamp(minBrightness, 0, 1), 1].
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    void setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    void setColor3(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    using Effect::play;
    void play(float delay) override;
    void pause() override;
    void stop() override;
    void updateFollow() override;
    float startDelay() const override { return delay; }

    // --- Operations added by the emitter ------------------------------------
    virtual void endEmitter();
    virtual void moveParticleBefore(AdvancedParticle* particle, AdvancedParticle* other);
    // The value stored under exactly this name; 1 when there is none.
    virtual float getVariable(const std::string& name) const;
    virtual void setPathTransform(float rx, float ry, float rz, float scale);
    virtual void clearPathTransform();
    // setTypeColor on every type in use.
    virtual void setColorOfAllTypes(int32_t r, int32_t g, int32_t b, bool setStart, int32_t setEnd);
    // The r, g and b tracks of a type in use: every keyframe's start (with
    // setStart) and end (bit 0 of setEnd, or any setEnd without setStart)
    // take the values; a track without a real first keyframe gets one.
    virtual void setTypeColor(int32_t type, int32_t r, int32_t g, int32_t b, bool setStart, int32_t setEnd);
    virtual void setVisibleTypes(uint32_t mask);
    virtual uint32_t getVisibleTypes() const;
    virtual bool hasEmissionAnimations() const;
    virtual void stopEmissionAnimations();
    virtual void cancelSounds();
    virtual void onFadedOut();
    virtual void spawnScheduled();
    virtual void advanceLifeTimer();
    virtual void applyParticleToShapeObject(DisplayObject* object, AdvancedParticle* particle);

    // --- Value texts -----------------------------------------------------------
    // Reads a keyframe value: a number, a range "a,b", a variable reference
    // ("var..."), terms, or a mix; terms go into `terms`. Spaces are ignored.
    // On the sound track every piece is a term (a sound file name).
    void parseValueText(std::string_view text, float& minimum, float& maximum, TermList& terms);

    // --- Type records and keyframes --------------------------------------------
    TypeRecord* typeRecord(int32_t type);
    const TypeRecord* typeRecord(int32_t type) const;
    bool isTypeInUse(int32_t type) const;
    // The real keyframe at max(position, 0) of a track of a type in use.
    Keyframe* getKeyframe(int32_t type, int32_t track, int32_t position);
    Keyframe* findLastKeyframe(int32_t type, int32_t track);
    void addKeyframe(int32_t type, int32_t track, int32_t ease, float startMin, float startMax, float endMin,
                     float endMax, float timeMin, float timeMax, float delayMin, float delayMax);
    void addPlaceholderKeyframe(int32_t type, int32_t track);
    // Copies the real keyframe at `position` of one track to the same
    // position of another, filling that track with placeholders up to it.
    void copyKeyframe(int32_t type, int32_t fromTrack, int32_t position, int32_t toTrack);
    // With copyOnWrite: gives the type a private copy of its shared record
    // (once) and points typeRefs at it.
    void copyTypeOnWrite(int32_t type);
    void materializeTypeRefs();
    // The per-keyframe state of a type, track and position; null outside the
    // tables (such a keyframe has no state).
    RandomState* randomStateOf(int32_t type, int32_t track, int32_t position);
    EmissionProgress* emissionProgressOf(int32_t type, int32_t position);

    // --- Members ------------------------------------------------------------------
    std::vector<int32_t> trackOrder;
    int16_t typeKeyframeCounts[kEmitterTypeCount] = {};
    std::vector<SortGroupHead> sortGroupHeads;
    RandomState* currentRandomState = nullptr;  // for "+-" while a keyframe is evaluated
    int32_t currentTrack = -1;
    int32_t currentKeyframe = -1;
    int32_t emitIndex = 0;
    int32_t loopCount = 0;
    AdvancedParticle* currentParticle = nullptr;
    std::vector<LastParticle> lastParticleByType;
    bool copyOnWrite = false;
    bool spawningCompanion = false;
    int32_t scheduledCount = 0;
    int32_t emitTotal = 0;
    int32_t triggerCount = 0;
    Vector3 triggerPosition;
    Vector3 previousSpawnPoint;
    Vector3 cameraOffset;
    int32_t shapeKind = -1;  // not parsed yet
    int32_t shapeParamCount = 0;
    float shapeParams[9] = {};
    std::string shapeMaterial;
    bool animateSelf = true;
    bool emitting = true;
    int32_t version = 0;
    int32_t alignPitchMode = 3;
    int32_t clearParticlesOnLoop = 0;
    int32_t seedOffset = 0;
    float lifeTime = 0.0f;
    float delay = 0.0f;
    float sortOffset = 0.0f;
    Vector3 spawnPoint;
    Vector3 spawnRotation;
    std::string shapeText;
    std::vector<std::string> shapeModelParts;
    std::vector<int32_t> activeSounds;
    uint32_t hiddenTypes = 0;  // bit n: type n neither emits nor spawns
    std::map<AdvancedParticle*, DisplayObject*> shapeObjects;
    int32_t sortOrders[kEmitterTypeCount] = {};
    std::map<std::string, float> variables;  // every name begins with "var"
    AnimatorObject* animator = nullptr;
    TypedReference<Effect> parentEffect;
    std::vector<ActiveType> activeTypes;
    std::vector<TypeRecord>* sharedTypes = nullptr;
    std::vector<TypeRecord*> typeRefs;
    std::vector<TypeRecord> types;
    std::map<int32_t, TypeRecord> typeCopies;
    EmissionProgress emissionProgress[kEmitterTypeCount][kKeyframePositions] = {};
    RandomState randomStates[kEmitterTypeCount][kTrackCount][kKeyframePositions] = {};
    PathTransform pathTransform;
    bool pathTransformSet = false;
    float lifeTimer = 0.0f;
    bool fadeOutPending = false;
    std::map<int32_t, PathTrack> pathTracks;

    // --- Shapes, spawn and the animation builder -------------------------------
    // Reads shapeText into shapeKind, shapeParams (the first nine numbers),
    // shapeParamCount (every word after the shape word) and shapeMaterial.
    void parseShape();
    // The object a particle of the parsed shape shows; null for flat quads.
    DisplayObject* makeShapeObject();
    // Releases the particles of a type together with their shape objects.
    void removeParticlesOfType(int type) override;
    // Before a particle's block goes back to its pool: its shape object is
    // destroyed and no entry (last of its type, sort group head) keeps it.
    void forgetParticle(AdvancedParticle* particle);
    // Every track of a type as animations: on currentParticle, or on the
    // emitter object itself when that is null.
    void buildTypeAnimations(int32_t type);
    // One keyframe (currentKeyframe of currentTrack) evaluated and started.
    void buildKeyframeAnimation(float& start, float& lastEnd, float& timeSum, float& delaySum);
    // Replaces an x, y or z value by a point of the distribution `code`.
    void applyShapeDistribution(int32_t code, float& value, const TermList& terms, float minimum, float maximum);
    PathTrack& findPathTrack(int32_t track);
    // Null when the type has no entry or its entry was cleared.
    AdvancedParticle* lastParticleOf(int32_t type) const;
    void setLastParticle(int32_t type, AdvancedParticle* particle);
    // One step of emission as a prewarm takes it: the life timer, the
    // emitter's animator by one frame, the scheduled spawns.
    void prewarmStep();
    // Builder steps.
    RandomState* keyframeState(const Keyframe& keyframe);
    void applyPathTransform(AdvancedParticle* particle);
    void animateSelfProperty(int32_t track, int32_t keyframe, const Keyframe& frame, float start, float end,
                             float time, float startAge);
    void onSelfFadeFinished(Event* event);
    RandomState scratchState;  // the stream of a keyframe outside randomStates
    // Nodes of pathTracks kept between particles, so a spawn allocates nothing.
    std::vector<std::map<int32_t, PathTrack>::node_type> spareTrackNodes;

    // --- The keyframe cache ----------------------------------------------------------
    // Bumped by every method that adds, copies or re-homes keyframes or adds
    // a variable. A cache is also compiled again when its type's record, a
    // track's size or the track order differ. Values are read from the
    // keyframes at each spawn; only a keyframe's leading variable terms are
    // compiled, so terms written straight into a keyframe after its type has
    // spawned need keyframesChanged().
    int32_t keyframeStamp = 0;
    void keyframesChanged() { ++keyframeStamp; }
    // The type's cache, compiled again when out of date; null outside the
    // type slots.
    const KeyframeCache* compiledKeyframes(int32_t type, const TypeRecord& record);
    std::array<KeyframeCache, kEmitterTypeCount> keyframeCaches;

    // --- Definitions (EmitterDefinition.h) -------------------------------------
    // applyAttributes reads the node, completes the types, records them under
    // the node and seeds; a node already recorded is not read again.
    //
    // Reads every keyframe of one track for type slots 0 to 21 and positions
    // 0 to 5; track 4 reads the colour channels 5, 6 and 7.
    void readTrack(int32_t track, const Data& node);
    // After the tracks: sort offset, default emissions, the per-type keys,
    // the copies between tracks and activeTypes.
    void completeTypes(const Data& node);
    // randomStates from the keyframes' seeds, marking unseeded ones.
    void seedRandomStates();
    // The emitter-level settings in the order the keys apply. The first read
    // adds hidden types; a record assigns them.
    void applySettings(const struct EmitterSettings& settings, bool assignHiddenTypes);
    // Fills a record from the node's keys and the emitter just configured
    // from it.
    static void recordDefinition(struct EmitterDefinition& record, const Data& node, const ParticleEmitter& emitter);
    // Configures a fresh emitter from a record, sharing its types.
    static void applyDefinition(ParticleEmitter& emitter, const std::shared_ptr<EmitterDefinition>& record);
    // The record this emitter's shared keyframes live in: one counted
    // reference, so the record outlives the cache when it must.
    std::shared_ptr<EmitterDefinition> definition;

    // --- Particle update ----------------------------------------------------------
    // The five settings that shape one update's per-particle loop. They are
    // read once per update, so a change during it counts from the next one.
    enum class DeathRule : uint8_t {
        InvisibleOrShrunk,  // alpha <= 0, or a scale <= 0 once 5 s old
        Invisible,          // alpha <= 0
        None,
    };
    struct UpdateForm {
        bool repeating = false;  // the evaluator that honours repeat modes
        DeathRule deathRule = DeathRule::None;
        bool fadeOut = false;  // the effect is stopping
        bool shapes = false;   // some particle has a shape object
    };
    static constexpr int32_t kUpdateFormCount = 24;
    // The form the settings ask for now.
    UpdateForm selectUpdateForm() const;
    // Forms 0 to 23: repeating before clamp-only, then death rule in the
    // order above, then fade-out, then shapes, each "yes" before "no".
    static int32_t updateFormIndex(const UpdateForm& form);
    static UpdateForm updateFormAt(int32_t index);
    // One pass over the particles in a specialised form (index as above).
    void updateParticleList(int32_t formIndex);
    // The same pass testing the settings at every particle; the reference
    // the specialised forms are checked against.
    void updateParticleListGeneric(const UpdateForm& form);
    // The specialised loop itself (defined and instantiated with the update).
    template <bool Repeating, DeathRule Death, bool FadeOut, bool Shapes>
    void updateParticleListIn();

    // --- Trigger -----------------------------------------------------------------------
    // The emission keyframes of one type as animations of its progress
    // slots, one after another; a keyframe past the last slot is not played.
    void scheduleEmission(int32_t type);
    // An animation (kind 5, on the emitter's animator) of `scheduled` to `end`.
    void startEmission(EmissionProgress& progress, float end, float duration, float delay, int32_t ease);
    // The sound keyframes of one type as delayed sounds at the spawn point.
    void scheduleSounds(int32_t type);

    // --- The builder's per-keyframe step ---------------------------------------
    // The particle, type record, predecessor and draw salt of a build, looked
    // up once for all of a type's keyframes.
    struct KeyframeContext;
    KeyframeContext keyframeContext();
    // Every track of the record walked in track order, for a build the
    // keyframe cache does not serve.
    void buildTracksWalked(const TypeRecord& record, const KeyframeContext& context);
    // Keyframe `k` (f) of track `c` evaluated and started.
    // With `compiled`, its leading variables are taken as compiled.
    void buildKeyframe(const KeyframeContext& context, int32_t c, int32_t k, const Keyframe& f, float& start,
                       float& lastEnd, float& timeSum, float& delaySum, const CompiledKeyframe* compiled = nullptr);

private:
    void setSlotColor(int32_t type, int32_t r, int32_t g, int32_t b, float minBrightness);
    void appendKeyframe(int32_t type, int32_t track, Keyframe keyframe);
};

// The effect as an emitter; null for any other kind of effect.
inline ParticleEmitter* asEmitter(Effect* effect) { return dynamic_cast<ParticleEmitter*>(effect); }

}  // namespace keld
