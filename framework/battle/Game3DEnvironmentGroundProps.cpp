// Ground decoration of the battle world: props of each kind are scattered in
// rings around a centre that follows the controlled character, tested
// against the camera's view, faded out towards the edge (sinking or alpha)
// and destroyed or pooled when they leave. Purely visual: every draw comes
// from the local stream and nothing reaches the lockstep checksum.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/model/Model.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/profile/GamePlayer.h"
#include "framework/projectiles/GameProjectile.h"

namespace keld {

namespace {

constexpr int32_t kGroundPropLevelDefault = 2;
constexpr int kGroundPropShown = 1;
constexpr int kGroundPropHidden = 2;

// The player's "groundPropLevel": 0 none, 1 half density, 2 and above full.
int32_t groundPropLevelSetting() {
    const GamePlayer* player = GamePlayer::current();
    const Property* p = player ? player->findProperty("groundPropLevel") : nullptr;
    return p && p->type() == PropertyType::Int ? p->intValue() : kGroundPropLevelDefault;
}

bool groundPropSame(const float a[3], const float b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void groundPropCopy(float to[3], const float from[3]) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// The camera's view volume without its far plane, taken once a pass: a
// sphere is outside when it lies behind the near plane or beyond a side.
struct GroundPropView {
    bool active = false;
    bool orthographic = false;
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float right[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 0.0f, 0.0f}, forward[3] = {0.0f, 0.0f, 0.0f};
    float nearDistance = 0.0f;
    float tanX = 0.0f, tanY = 0.0f, secX = 1.0f, secY = 1.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;

    explicit GroundPropView(const Camera* camera) {
        if (!camera) return;
        active = true;
        const Vector3 p = camera->getPosition();
        eye[0] = p.x;
        eye[1] = p.y;
        eye[2] = p.z;
        const float* b = camera->rotationBasis();
        for (int i = 0; i < 3; ++i) {
            right[i] = b[i * 3];
            up[i] = b[i * 3 + 1];
            forward[i] = -b[i * 3 + 2];
        }
        nearDistance = camera->nearDistance();
        orthographic = camera->isOrthographic();
        tanX = camera->tangentX();
        tanY = camera->tangentY();
        secX = camera->secantX();
        secY = camera->secantY();
        halfWidth = camera->orthoHalfWidth();
        halfHeight = camera->orthoHalfHeight();
    }

    bool outside(const float centre[3], float radius) const {
        if (!active) return false;
        const float dx = centre[0] - eye[0], dy = centre[1] - eye[1], dz = centre[2] - eye[2];
        const float depth = dx * forward[0] + dy * forward[1] + dz * forward[2];
        if (depth < nearDistance - radius) return true;
        const float across = std::fabs(dx * right[0] + dy * right[1] + dz * right[2]);
        const float upward = std::fabs(dx * up[0] + dy * up[1] + dz * up[2]);
        if (orthographic) return upward > halfHeight + radius || across > halfWidth + radius;
        return upward > depth * tanY + radius * secY || across > depth * tanX + radius * secX;
    }
};

void groundPropHide(DisplayObject* object) { object->setCullMode(kGroundPropHidden, true); }

// The ground's height under the point, from 1000 above it; unchanged when
// nothing is hit.
void groundPropGround(float position[3]) {
    Model* ground = GameProjectile::groundModel;
    if (!ground) return;
    const float start[3] = {position[0], position[1] + 1000.0f, position[2]};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    if (ground->raycast(start, down, hit, false, nullptr, -1, true) >= 0.0f) position[1] = hit[1];
}

}  // namespace

void Game3DEnvironment::addGroundPropKind(int32_t kind, float density, float range, float innerDistance) {
    GroundPropData data;
    data.kind = kind;
    data.density = density;
    data.range = range;
    data.innerDistance = innerDistance;
    groundPropKinds.push_back(std::move(data));
    ++groundPropsStamp_;
}

void Game3DEnvironment::removeGroundPropKind(int32_t kind) {
    ++groundPropsStamp_;
    for (size_t k = 0; k < groundPropKinds.size();) {
        GroundPropData& entry = groundPropKinds[k];
        if (entry.kind != kind) {
            ++k;
            continue;
        }
        for (GroundPropObject& p : entry.props) {
            if (p.object) p.object->destroy(true);
            p.object = nullptr;
        }
        groundPropKinds.erase(groundPropKinds.begin() + ptrdiff_t(k));
    }
}

void Game3DEnvironment::clearGroundProps() {
    ++groundPropsStamp_;
    groundPropKinds.clear();
}

void Game3DEnvironment::resetGroundProps(bool destroy) {
    ++groundPropsStamp_;
    for (GroundPropData& k : groundPropKinds) {
        k.centre[0] = k.centre[1] = k.centre[2] = 0.0f;
        k.passed = false;
        if (destroy) {
            for (GroundPropObject& p : k.props) {
                if (p.object) p.object->destroy(true);
            }
            // Kept allocated: a setting of 0 resets every frame.
            k.props.clear();
            k.firstPooled = 0;
            k.propsCut = false;
        } else {
            for (GroundPropObject& p : k.props) {
                if (p.object) p.object->setCullMode(kGroundPropShown, true);
            }
        }
    }
}

DisplayObject* Game3DEnvironment::createGroundProp(float x, float y, float z, GroundPropData& kind) {
    DisplayObject* object = nullptr;
    if (poolGroundProps) {
        std::vector<GroundPropObject>& props = kind.props;
        size_t i = std::min<size_t>(kind.firstPooled, props.size());
        for (; i < props.size(); ++i) {
            DisplayObject* o = props[i].object;
            if (o && o->cullMode == kGroundPropHidden) {
                props[i].object = nullptr;
                object = o;
                object->setCullMode(kGroundPropShown, true);
                ++i;
                break;
            }
        }
        kind.firstPooled = uint32_t(i);
    }
    if (!object) {
        object = createGroundPropObject(kind.kind);
        if (object) addChild(object);
    }
    if (object) object->setPosition(x, y, z);
    return object;
}

void Game3DEnvironment::scatterGroundProps(float step, float dx, float dy, float dz, int32_t ring,
                                           GroundPropData& kind, int32_t rings) {
    if (float(ring) * step <= kind.innerDistance) return;
    float density = kind.density;
    if (groundPropLevelSetting() == 1) density *= 0.5f;
    if (density == 0.0f) return;
    const float spread = localRandomFloat(0.8f, 1.1f);
    // Outer rings get more props.
    const float share = 0.25f + 0.75f * float(ring) / float(rings);
    const float wanted = std::trunc(std::trunc(step * density * spread) * share);
    // Also false for NaN: nothing to place.
    if (!(wanted >= 1.0f)) return;
    const size_t held = kind.props.size();
    const float room = held < size_t(GroundPropData::kMaxProps) ? float(size_t(GroundPropData::kMaxProps) - held) : 0.0f;
    if (wanted > room && !kind.propsCut) {
        kind.propsCut = true;
        logMessage("Ground props: kind %d is full at %d props; further props are dropped", kind.kind,
                   GroundPropData::kMaxProps);
    }
    const int32_t count = int32_t(std::min(wanted, room));
    const bool fullRing = dx == 0.0f && dy == 0.0f && dz == 0.0f;
    const float rangeSquared = kind.range * kind.range;
    const uint32_t stamp = groundPropsStamp_;
    for (int32_t c = 0; c < count; ++c) {
        const float a = localRandomFloat(step * float(ring - 1), step * float(ring));
        Vector3 v = fullRing ? Vector3{0.0f, 0.0f, -a} : Vector3{dx * a, dy * a, dz * a};
        rotateAboutY(v, fullRing ? localRandomFloat(0.0f, 360.0f) : localRandomFloat(-90.0f, 90.0f));
        const float px = v.x + kind.centre[0], py = lastCharacterPosition[1], pz = v.z + kind.centre[2];
        const float ex = px - lastCharacterPosition[0], ez = pz - lastCharacterPosition[2];
        if (ex * ex + ez * ez > rangeSquared) continue;
        const bool placeable = canPlaceGroundProp(px, py, pz, kind.kind);
        // The game's rule may have changed the kinds: `kind` may be gone.
        if (stamp != groundPropsStamp_) return;
        if (placeable) kind.props.emplace_back(px, py, pz);
    }
}

void Game3DEnvironment::updateGroundProps() {
    if (groundPropLevelSetting() == 0) {
        resetGroundProps(true);
        return;
    }
    const uint32_t stamp = groundPropsStamp_;
    const GroundPropView view(Layer3D::camera);
    const float* character = lastCharacterPosition;
    for (size_t k = 0; k < groundPropKinds.size(); ++k) {
        GroundPropData& kind = groundPropKinds[k];
        const float range = kind.range;
        const float step = range * 0.05f;
        // No ring width (range 0, negative, not finite or too small): the
        // rings could never be walked.
        if (!(std::isfinite(range) && step > 0.0f)) continue;
        const int32_t rings = int32_t(range / step);
        const bool cameraStill = groundPropSame(kind.lastCameraPosition, lastCameraPosition);
        if (cameraStill && (groundPropSame(kind.centre, character) ||
                            (kind.passed && groundPropSame(kind.passCharacterPosition, character)))) {
            continue;
        }

        if (!groundPropSame(kind.centre, character)) {
            if (kind.centre[0] == 0.0f && kind.centre[1] == 0.0f && kind.centre[2] == 0.0f) {
                groundPropCopy(kind.centre, character);
                for (int32_t i = 1; i <= rings; ++i) {
                    scatterGroundProps(step, 0.0f, 0.0f, 0.0f, i, kind, rings);
                    if (stamp != groundPropsStamp_) return;
                }
            } else {
                float ux = character[0] - kind.centre[0], uy = character[1] - kind.centre[1],
                      uz = character[2] - kind.centre[2];
                float d = std::sqrt(ux * ux + uy * uy + uz * uz);
                const float length = d > 0.0f ? d : 1.0f;
                ux /= length;
                uy /= length;
                uz /= length;
                // A far jump: the steps that would scatter nothing (the
                // character still out of range) are taken at once.
                const double skip = std::floor((double(d) - double(range)) / double(step)) - 1.0;
                if (std::isfinite(d) && skip > 0.0) {
                    const double by = skip * double(step);
                    kind.centre[0] = float(double(kind.centre[0]) + double(ux) * by);
                    kind.centre[1] = float(double(kind.centre[1]) + double(uy) * by);
                    kind.centre[2] = float(double(kind.centre[2]) + double(uz) * by);
                    const float rx = character[0] - kind.centre[0], ry = character[1] - kind.centre[1],
                                rz = character[2] - kind.centre[2];
                    d = std::sqrt(rx * rx + ry * ry + rz * rz);
                }
                // What is left is about range / step steps; more means the
                // positions are beyond float precision.
                int32_t stepsLeft = 2 * rings + 4;
                while (std::isfinite(d) && d >= step && stepsLeft-- > 0) {
                    kind.centre[0] += ux * step;
                    kind.centre[1] += uy * step;
                    kind.centre[2] += uz * step;
                    d -= step;
                    if (d <= range) {
                        scatterGroundProps(step, ux, uy, uz, rings, kind, rings);
                        if (stamp != groundPropsStamp_) return;
                    }
                }
                if (!(d < step)) groundPropCopy(kind.centre, character);
            }
        }
        groundPropCopy(kind.lastCameraPosition, lastCameraPosition);
        groundPropCopy(kind.passCharacterPosition, character);
        kind.passed = true;

        const float radius = kind.cullRadius;
        const float inner = kind.innerDistance;
        const bool innerFade = range != inner;
        std::vector<GroundPropObject>& props = kind.props;
        size_t kept = 0;
        bool dropped = false;
        // Out of sight or range: pooled props are hidden, others destroyed.
        const auto retire = [&](GroundPropObject& prop) {
            DisplayObject* o = prop.object;
            if (!o) return;
            if (poolGroundProps) {
                groundPropHide(o);
                kind.firstPooled = std::min(kind.firstPooled, uint32_t(kept));
            } else {
                o->destroy(true);
                prop.object = nullptr;
            }
        };
        for (size_t r = 0; r < props.size(); ++r) {
            bool keep = true;
            GroundPropObject* p = &props[r];
            if (view.outside(p->position, radius)) {
                retire(*p);
            } else {
                const float ex = p->position[0] - character[0], ey = p->position[1] - character[1],
                            ez = p->position[2] - character[2];
                const float e = std::sqrt(ex * ex + ey * ey + ez * ez);
                float f = e / range;
                float t = 0.6f;
                if (e < inner && innerFade) {
                    t = 0.3f;
                    f = (inner - e) / (range - inner);
                }
                if (f > 1.0f) {
                    retire(*p);
                    // Beyond the range an unpooled prop leaves the list.
                    if (!poolGroundProps) keep = false;
                } else {
                    if (!p->object) {
                        if (!p->grounded) {
                            groundPropGround(p->position);
                            p->grounded = true;
                        }
                        DisplayObject* made = createGroundProp(p->position[0], p->position[1], p->position[2], kind);
                        if (stamp != groundPropsStamp_) return;
                        p = &props[r];
                        p->object = made;
                    }
                    if (DisplayObject* o = p->object) {
                        const float v = f <= t ? 1.0f : (1.0f - f) / (1.0f - t);
                        o->setCullMode(kGroundPropShown, true);
                        if (alphaFadeProps) {
                            if (o->alpha != v) {
                                o->alpha = v;
                                o->queueCumulative();
                            }
                        } else {
                            const float sunk = (1.0f - v) * o->height * o->scaleY;
                            if (o->pivotY != sunk) o->setPivot(o->pivotX, sunk, o->pivotZ);
                        }
                    }
                }
            }
            if (!keep) {
                dropped = true;
                continue;
            }
            if (kept != r) {
                props[kept] = std::move(props[r]);
                // The moved-from record must not offer the object twice.
                props[r].object = nullptr;
            }
            ++kept;
        }
        if (dropped) {
            props.erase(props.begin() + ptrdiff_t(kept), props.end());
            kind.firstPooled = 0;
        }
    }
}

}  // namespace keld
