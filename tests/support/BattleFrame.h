#pragma once
// A frame shaped like a battle, shared by its benchmark and its allocation
// test: 2,000 display objects in a 3D layer (200 groups of 9 sprites) of
// which 5 % move each frame, 200 skinned models walking, 5,000 emitter
// particles updated, culled and filled, and 300 UI sprites in a second
// layer, drawn on the recording back end through a main pass. Needs the
// test bundle (its "rig.rkm2" and animation sets) as the resource root.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/files/File.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Camera.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/model/Model.h"

namespace keld::battle {

inline constexpr int kGroups = 200, kGroupSize = 9;  // 2,000 objects with the group nodes
inline constexpr int kModels = 200;
inline constexpr int kEmitters = 5, kEmitterParticles = 1000;
inline constexpr int kUiSprites = 300;
inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr size_t kBattleQuadBytes = kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes + kQuadNormalBytes;

struct BattleMainPass : RenderPass {
    void render() override {
        if (KdFramebuffer* screen = graphicsDriver()->currentScreenFramebuffer()) screen->bindForDrawing();
        renderQueueLists(-1, -1);
    }
    void releaseTargets() override {}
    void resize() override {}
};

class BattleEmitter : public ParticleEmitter {
public:
    float stepTime() override { return kStep; }
};

struct BattleFrame {
    BattleMainPass pass;
    std::unique_ptr<Layer3D> world;
    std::unique_ptr<Layer3D> ui;
    std::vector<DisplayObject*> objects;  // every display object of the world, groups included
    std::vector<Model*> models;
    std::vector<std::unique_ptr<BattleEmitter>> emitters;
    std::vector<uint8_t> quads = std::vector<uint8_t>(size_t(kEmitterParticles) * kBattleQuadBytes);
    int32_t frameNumber = 1000;
    int32_t nextMover = 0;
    float time = 0.0f;

    // share > 1 builds that fraction of the objects, models and UI sprites
    // (the particles stay whole): a test's frame with every kind of work
    // in it, at a fraction of the benchmark's cost under the sanitizers.
    explicit BattleFrame(int share = 1) {
        resetTextureFormatProbe();
        resetDeviceValues();
        setFrameRate(60.0f);
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        createShaderTypes();
        Effect::resetGlobals();
        animation::resetAnimationSets();
        animation::loadAnimationSets();
        graphicsInstance()->passChain().append(&pass);
        graphicsInstance()->setMainPass(&pass);

        world = std::make_unique<Layer3D>();
        world->camera->setPortraitFieldOfView(false);
        world->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        world->attachQueuesToPass(&pass);
        for (int g = 0; g < kGroups / share; ++g) {
            auto* group = new DisplayObject();
            group->setPosition(float(g % 20) * 30.0f + 15.0f, float(g / 20) * 45.0f + 20.0f, 0.0f);
            world->addChild(group);
            objects.push_back(group);
            for (int k = 0; k < kGroupSize; ++k) {
                auto* s = new Sprite();
                s->setUntextured(true);
                s->setIgnoreLighting(true);
                s->setDimensions(4.0f, 4.0f);
                s->setPosition(float(k % 3) * 6.0f, float(k / 3) * 6.0f, 0.0f);
                group->addChild(s);
                objects.push_back(s);
            }
        }
        for (int m = 0; m < kModels / share; ++m) {
            auto* model = new Model("rig.rkm2");
            model->playAnimation("walk", float(m % 10) * 0.1f);
            model->setPosition(float(m % 20) * 30.0f + 10.0f, float(m / 20) * 45.0f + 10.0f, -20.0f);
            world->addChild(model);
            models.push_back(model);
        }
        for (int i = 0; i < kEmitters; ++i) {
            emitters.push_back(std::make_unique<BattleEmitter>());
            fillEmitter(*emitters.back(), i);
        }

        ui = std::make_unique<Layer3D>();
        ui->camera->setPortraitFieldOfView(false);
        ui->camera->setViewSize(640.0f, 480.0f, 0.0f, 0.0f);
        ui->attachQueuesToPass(&pass);
        for (int i = 0; i < kUiSprites / share; ++i) {
            auto* s = new Sprite();
            s->setUntextured(true);
            s->setIgnoreLighting(true);
            s->setDimensions(12.0f, 8.0f);
            s->setPosition(float(i % 30) * 20.0f + 10.0f, float(i / 30) * 12.0f + 300.0f, 0.0f);
            ui->addChild(s);
        }
        DisplayObject::flushInvalidations();
    }

    ~BattleFrame() {
        graphicsInstance()->setMainPass(nullptr);
        graphicsInstance()->passChain().remove(&pass);
        world->clearRenderQueues();
        ui->clearRenderQueues();
        emitters.clear();
        models.clear();
        objects.clear();
        world.reset();
        ui.reset();
        deleteDeferredObjects();
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_RESOURCES);
        Effect::resetGlobals();
        animation::resetAnimationSets();
        releaseShaderTypes();
        stopRecordingGraphics();
        recordingLog().clear();
        resetFrameClock();
        resetTextureFormatProbe();
    }

    // Particles that live for ever: looping tweens of position, alpha, scale
    // and frame around where each starts, in front of the world's camera.
    void fillEmitter(BattleEmitter& e, int index) {
        e.layer = world.get();
        e.farDistance = 1000.0f;
        e.frameCount = 8;
        e.repeatingAnimations = 1;
        const ParticleField fields[] = {ParticleField::X, ParticleField::Y, ParticleField::Alpha, ParticleField::ScaleX,
                                        ParticleField::ScaleY, ParticleField::Frame, ParticleField::Z, ParticleField::RotationY};
        for (int i = 0; i < kEmitterParticles; ++i) {
            AdvancedParticle* p = e.newAdvancedParticle();
            p->x = float((i * 37 + index * 101) % 600) + 20.0f;
            p->y = float((i * 53 + index * 67) % 440) + 20.0f;
            p->z = -10.0f;
            p->width = p->height = 3.0f;
            p->flags |= kParticleEmitterBit;
            for (int k = 0; k < 8; ++k) {
                const ParticleField field = fields[k];
                const bool positive = field == ParticleField::Alpha || field == ParticleField::ScaleX ||
                                      field == ParticleField::ScaleY;
                const float base = field == ParticleField::X ? p->x : field == ParticleField::Y ? p->y
                                                                    : field == ParticleField::Z ? p->z : 0.0f;
                const float from = positive ? 0.4f : base - 4.0f;
                const float to = positive ? 0.9f : base + 4.0f;
                addParticleAnimationFrom(p, field, uint8_t(k % 22), kParticleRepeatPingPong, kParticleValueFloat, from,
                                         to, 0.5f + 0.1f * float(i % 7), 0.0f);
            }
        }
    }

    // One frame; returns the number of particle quads filled.
    int32_t frame() {
        IGraphics& g = *graphicsInstance();
        setRenderFrameNumber(++frameNumber);
        time += kStep;
        recordingLog().clear();
        g.beginFrame(kStep);
        // 5 % of the world's objects move, spread over the groups.
        const int movers = int(objects.size()) / 20;
        for (int k = 0; k < movers; ++k) {
            DisplayObject* o = objects[size_t(nextMover)];
            nextMover = (nextMover + 13) % int(objects.size());
            o->setPosition(o->x, o->y, (k & 1) ? time : -time);
        }
        for (Model* model : models) model->advanceFrames(false, kStep);
        DisplayObject::flushInvalidations();
        world->render();
        ui->render();
        int32_t filled = 0;
        for (auto& e : emitters) {
            e->sortGroupHeads.clear();
            e->updateParticles();
            e->isCulled();
            uint8_t* base = quads.data();
            ParticleQuadStreams streams;
            streams.positions = reinterpret_cast<float*>(base);
            streams.texCoords = reinterpret_cast<float*>(base + kEmitterParticles * kQuadPositionBytes);
            streams.colors = base + kEmitterParticles * (kQuadPositionBytes + kQuadTexCoordBytes);
            streams.normals = base + kEmitterParticles * (kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes);
            streams.quadLimit = kEmitterParticles;
            filled += e->fillQuads(streams);
        }
        g.finalRender();
        g.endFrame();
        world->clearRenderQueues();
        ui->clearRenderQueues();
        return filled;
    }
};

}  // namespace keld::battle
