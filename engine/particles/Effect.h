#pragma once
// The particle system every particle effect derives from. It adds a play
// state machine (delayed start, pause, timed stop, finish, release when
// finished), owned child effects and lights, a time scale and time group, the
// global pause of 2D and 3D effects, optional culling against the 3D camera,
// a sound played when triggered and three tints for subclasses.
//
// Every live effect is on the all-effects list, walked after each frame's
// update (POST_UPDATE) to follow targets; registered effects are also on the
// running list, which the global pause walks. Both walks survive an effect
// that leaves its list during its own call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/ParticleSystem.h"

namespace keld {

class Light;
class Object3D;

// The shared particle sheets of the game's effects.
inline constexpr const char* kExplosionParticlesSheet = "explosionParticles.pvr";
inline constexpr const char* kSingleParticlesSheet = "singleParticles.pvr";
inline constexpr const char* kAuraParticlesSheet = "auraParticles.pvr";
inline constexpr const char* kShootingParticlesSheet = "shootingParticles.pvr";
inline constexpr const char* kEnvironmentParticlesSheet = "environmentParticles.pvr";
inline constexpr const char* kSunParticlesSheet = "sunParticles.pvr";

// The event an effect dispatches on itself when it finishes.
inline constexpr int kEffectFinishedEvent = 80;

class Effect : public ParticleSystem {
public:
    Effect(float size, float durationScale);
    ~Effect() override;

    // --- Overrides ------------------------------------------------------------
    bool isEffect() const override { return true; }
    // Frame step times the effective time scale.
    float stepTime() override;
    void updateSystem() override;
    // An animation named "finishEffectAnimation" ending (event 0) finishes it.
    void onEvent(Event* event) override;
    void setParent(DisplayObject* newParent) override;
    // Stores the group here and on every child, recursively.
    void setTimeGroup(int32_t group) override;

    // --- Definitions (EffectDefinition.cpp) -----------------------------------
    void applyAttributes(const Data& node) override;

    // --- Play state machine ---------------------------------------------------
    virtual void onDelayStart();
    virtual void trigger();
    virtual void finish();
    virtual void finishFromParent() { finish(); }
    virtual bool isComplete();
    virtual void play(float delay);
    // Frame playback's entries are the effect's own: play at once, stop.
    void play() override { play(0.0f); }
    virtual void pause();
    void stop() override { stopAfter(0.0f); }
    virtual void stopAfter(float seconds);
    virtual void stopFromParent() { stop(); }
    virtual void reset();
    virtual void restart();
    virtual void onDelayElapsed();
    virtual void advanceTimers();
    virtual void prewarm(int32_t steps);
    // Advances the child emitters' emission as if time had passed: their life
    // timers, emission progress and spawns, without updating particles.
    virtual void prewarmChildren(int32_t steps);
    // The configured start delay a parent plays this child with.
    virtual float startDelay() const { return 0.0f; }

    virtual void markRunningDirty() { runningDirty = true; }
    // computeRunning(false, true), cached until the next markRunningDirty.
    virtual bool isRunning();
    virtual bool isRunningNow(bool includeDelayed) { return computeRunning(includeDelayed, true); }
    virtual bool computeRunning(bool includeDelayed, bool checkPause);
    virtual bool isStopping(bool includePending) const { return stopping || (includePending && stopCountdown > 0.0f); }
    virtual bool isFinished() const { return finished; }
    virtual bool isPaused() const { return paused; }
    virtual bool isLooping() const;

    // --- Running list and the global pause ------------------------------------
    virtual bool isRegistered() const { return registered; }
    virtual void registerRunning();
    virtual void unregisterRunning();
    virtual void onGlobalPause();
    virtual void onGlobalResume();

    // --- Time, detail, size -----------------------------------------------------
    virtual int32_t getLODLevel() const { return lodLevel; }
    virtual void setLODLevel(int32_t level);
    virtual void setTimeScale(float scale);
    // speed times the time group's factor.
    virtual float getEffectiveTimeScale() const;
    virtual void setKeepTimeScale(bool value, bool apply);
    virtual void setPauseExempt(bool value);
    virtual void setSize(float newSize);
    virtual float getSize() const { return size; }
    virtual void setEmissionEnabled(bool on);
    virtual void clearAllParticles();
    virtual void setSortDepthAll(float depth);

    // --- Culling and following ----------------------------------------------------
    virtual void updateInView();
    virtual bool isInView() const { return inView; }
    virtual void updateFollow() { applyFollow(); }
    // Places the effect (or, for a trail effect with children, hands the
    // point to its children) at the followed point, then the owned lights.
    virtual void applyFollow();
    // Drops the previous target's "deleted" listener, stores the target and
    // applies at once. Null only clears.
    virtual void follow(DisplayObject* target, const std::string& attachment, bool followAlpha,
                        bool followAttachmentRotation, float offsetX, float offsetY, float offsetZ);
    // The same for any 3D object; one that is not a display object is null.
    virtual void follow(Object3D* target, const std::string& attachment, bool followAlpha,
                        bool followAttachmentRotation, float offsetX, float offsetY, float offsetZ);
    void follow(std::nullptr_t, const std::string& attachment, bool followAlpha, bool followAttachmentRotation,
                float offsetX, float offsetY, float offsetZ) {
        follow(static_cast<DisplayObject*>(nullptr), attachment, followAlpha, followAttachmentRotation, offsetX,
               offsetY, offsetZ);
    }
    // Forgets the target; with stopWhenTargetLost the effect and its
    // children are released once they finish, and the effect stops.
    virtual void unfollow();
    // For a trail effect with children: the world point in each child's
    // space as its spawn point, and the lights' offsets moved with it.
    virtual void setChildrenSpawnPoint(float x, float y, float z);
    virtual void setChildrenPathTransform(float rx, float ry, float rz, float scale);

    // --- Children by name ------------------------------------------------------------
    // A child matches an empty name, its own name, or with `partial` any name
    // its own begins with.
    static bool childNameMatches(const std::string& childName, const std::string& name, bool partial);
    // Children that ignore lighting and do not blend additively take the
    // colour; their alpha stays.
    virtual void setChildrenTint(uint32_t packed);
    // The first child whose name equals `name`.
    virtual Effect* findChild(const std::string& name);
    // Released (deferred delete) or made transparent.
    virtual bool hideChild(const std::string& name, bool release);
    virtual bool showChild(const std::string& name);
    virtual bool stopChildEmission(const std::string& name, bool clear);
    virtual bool resumeChildEmission(const std::string& name);
    virtual bool hideChildrenNamed(const std::string& name, bool release, bool partial);
    // Every child that does not match; with `partial` an empty name spares
    // every child, without it an empty name hides every named child.
    virtual bool hideChildrenExcept(const std::string& name, bool release, bool partial);
    virtual void setChildHiddenTypes(const std::string& name, uint32_t mask);
    // Passed to every child; an emitter stores it.
    virtual void setVariable(const std::string& name, float value);
    virtual void setChildrenRotation(float x, float y, float z);
    // Passed to every child; an emitter turns to face it.
    virtual void setChildrenDirection(float x, float y, float z);
    // One random brightness for all matching children (exact name, or all
    // for an empty one); type < 0 colours every type of an emitter.
    virtual void setChildrenColorPacked(const std::string& name, uint32_t packed, int32_t type, float minBrightness);
    virtual void setChildrenColorValues(const std::string& name, float r, float g, float b, int32_t type,
                                        float minBrightness);
    virtual void setChildrenColor(const std::string& name, int32_t r, int32_t g, int32_t b, int32_t type,
                                  float minBrightness);
    // Keeps the particles on screen: emission off, lights fading, each
    // non-trail child looping one frame long, one sort depth everywhere.
    virtual void holdParticles(float sortDepth);
    // Stops, then keeps what is left: nothing finishes by itself.
    virtual void holdParticlesStopped(float sortDepth);

    // --- Emitting at points ------------------------------------------------------------
    // One emission of the matching children at a world point (size > 0 sets
    // the size everywhere), with the definition's timed lights there.
    virtual void emitAt(const std::string& name, float x, float y, float z, float size);
    // emitAt with the child's visible types set to `typeMask` meanwhile;
    // nothing without a child of that name.
    virtual void burstAt(const std::string& name, uint32_t typeMask, float x, float y, float z, float size);
    virtual void burstAlong(const std::string& name, uint32_t typeMask, float x0, float y0, float z0, float x1,
                            float y1, float z1, float step, float size);
    // Emits at points `step` apart from start to end, the end included:
    // trail children at every point, the others within one step of the end.
    virtual void emitAlong(const std::string& name, float x0, float y0, float z0, float x1, float y1, float z1,
                           float step, float size);
    // The points of a path of `length`: i x step for i = 0, 1, ... while
    // below the length, then the length itself. The count is exact and
    // computed up front (a float sum stalls at large lengths); 0 for a
    // length or step that is not positive and finite.
    static int64_t alongPointCount(float length, float step);
    // Point `index` of `count`: the last one is the length itself.
    static float alongPoint(int64_t index, int64_t count, float length, float step);

    // --- Lights --------------------------------------------------------------------
    virtual void fadeOutLights(float seconds);
    virtual void lightsOff();
    virtual void lightsOn();
    virtual bool areLightsOn() const { return lightsEnabled; }
    // Takes a light into the effect at an offset from it (also its base offset).
    void addOwnedLight(Light* light, float offsetX, float offsetY, float offsetZ);
    // Appends a child effect: a display child and an owned child.
    void addChildEffect(Effect* child);

    // --- Tints: colour x a random brightness in [minBrightness, 1) ---------------
    virtual void setColor1Packed(uint32_t packed, float minBrightness);
    virtual void setColor1Values(float r, float g, float b, float minBrightness);
    virtual void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness);
    virtual void setColor2Packed(uint32_t packed, float minBrightness);
    virtual void setColor2Values(float r, float g, float b, float minBrightness);
    virtual void setColor2(int32_t r, int32_t g, int32_t b, float minBrightness);
    virtual void setColor3Packed(uint32_t packed, float minBrightness);
    virtual void setColor3Values(float r, float g, float b, float minBrightness);
    virtual void setColor3(int32_t r, int32_t g, int32_t b, float minBrightness);

    // Whether the effect lives in the 3D layer (else it counts as 2D).
    bool is3D() const { return (flags & kFlagIn3DLayer) != 0; }

    // --- Process-wide -------------------------------------------------------------------
    static void pauseAllEffects(bool pause2D, bool pause3D);
    static void resumeAllEffects(bool resume2D, bool resume3D);
    // Brings the 2D, 3D and top layer cameras up to date, then updateFollow on
    // every effect in list order.
    static void followPass();
    static Effect* firstEffect();
    static int32_t effectCount();
    static Effect* firstRunning();
    static int32_t runningCount();
    // Back to the start-up values (tests).
    static void resetGlobals();

    // --- Members ------------------------------------------------------------------------
    bool cachedRunning = true;
    bool runningDirty = true;
    int32_t lodLevel = 0;
    int32_t timeGroup = 0;
    bool needsStart = true;
    bool started = false;
    bool paused = false;
    bool stopping = false;
    bool finished = false;
    bool delayed = false;
    bool lightsEnabled = true;
    bool inView = true;
    float durationScale = 1.0f;
    float delayRemaining = 0.0f;
    float stopCountdown = 0.0f;
    std::string soundName;
    std::string definitionFile;
    std::string definitionScene;
    Vector3 color1{255.0f, 255.0f, 255.0f};
    Vector3 color2{255.0f, 255.0f, 255.0f};
    Vector3 color3{255.0f, 255.0f, 255.0f};
    float size = 1.0f;
    bool emissionEnabled = true;
    bool keepTimeScale = false;
    bool pauseExempt = false;
    bool releaseOnFinish = true;
    bool autoFinish = false;
    bool followAlpha = false;
    bool followAttachmentRotation = false;
    bool stopWhenTargetLost = true;
    bool trail = true;
    bool cullingEnabled = false;
    int32_t hideAtLODLevel = -1;
    float cullRadius = 120.0f;
    // A one-shot effect: set once a started effect stops, so it does not restart.
    bool playOnce = true;
    TypedReference<DisplayObject> followTarget;
    std::string followAttachment;
    Vector3 followOffset{0.0f, 0.0f, 0.0f};

    struct OwnedLight {
        TypedReference<Light> light;
        Vector3 offset;
        Vector3 baseOffset;
    };
    std::vector<TypedReference<Effect>> childEffects;
    std::vector<OwnedLight> lights;

    Effect* prevEffect = nullptr;
    Effect* nextEffect = nullptr;
    Effect* prevRunning = nullptr;
    Effect* nextRunning = nullptr;
    bool registered = false;

    // --- Process-wide state ----------------------------------------------------------------
    // Hooks: nothing fills them; a group outside a table is factor 1, not paused.
    static std::vector<float> timeGroupScales;
    static std::vector<int32_t> timeGroupPauseCounts;
    static bool effects2DEnabled;
    static bool effects3DEnabled;
    static float defaultTimeScale2D;
    static float defaultTimeScale3D;
    static bool effectLightsEnabled;
    static bool effectEmittersEnabled;
    static int32_t maxLODLevel;
    static int32_t defaultTimeGroup;

protected:
    // The tint of `slot` (1 to 3).
    void setTint(Vector3& tint, int32_t r, int32_t g, int32_t b, float minBrightness);
    bool timeGroupPaused() const;
    float domainTimeScale() const { return is3D() ? defaultTimeScale3D : defaultTimeScale2D; }
    bool domainEnabled() const { return is3D() ? effects3DEnabled : effects2DEnabled; }
    void switchLights(bool on);

private:
    void linkEffect();
    void unlinkEffect();
    void linkRunning();
    void unlinkRunning();
};

}  // namespace keld
