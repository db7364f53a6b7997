// Turns a type's keyframes into animations: per-particle tweens for a
// spawned particle, animations of the emitter object itself for type 13.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"
#include "engine/core/object/Functor.h"
#include "engine/particles/EmitterDefinition.h"
#include "engine/particles/ParticleAnimation.h"
#include "engine/particles/ParticleEmitter.h"

namespace keld {

namespace {

bool isPositionTrack(int32_t track) { return track >= kXTrack && track <= kZTrack; }

uint8_t easingOf(int32_t ease) { return uint8_t(std::clamp(ease, 0, 255)); }

// The leading "mvar"/"Mvar" terms of a list, applied to working copies of
// the range; returns where the rest of the list starts.
TermList::const_iterator applyLeadingVariables(const TermList& terms, ParticleEmitter& emitter, float& minimum,
                                               float& maximum) {
    auto it = terms.begin();
    for (; it != terms.end(); ++it) {
        float* value = it->id == TERM_MIN_VARIABLE ? &minimum : it->id == TERM_MAX_VARIABLE ? &maximum : nullptr;
        if (!value) break;
        // What applyTerm does with a variable word, without its dispatch.
        if (const std::string* name = std::get_if<std::string>(&it->argument)) *value *= emitter.getVariable(*name);
    }
    return it;
}

}  // namespace

RandomState* ParticleEmitter::keyframeState(const Keyframe& keyframe) {
    if (RandomState* state = randomStateOf(keyframe.typeIndex, keyframe.track, keyframe.index)) return state;
    // Outside the tables a keyframe draws from its own stream, copied so a
    // shared definition is never written.
    scratchState = keyframe.randomState;
    return &scratchState;
}

PathTrack& ParticleEmitter::findPathTrack(int32_t track) {
    if (auto it = pathTracks.find(track); it != pathTracks.end()) return it->second;
    if (spareTrackNodes.empty()) return pathTracks[track];
    auto node = std::move(spareTrackNodes.back());
    spareTrackNodes.pop_back();
    node.key() = track;
    node.mapped() = PathTrack{};
    return pathTracks.insert(std::move(node)).position->second;
}

struct ParticleEmitter::KeyframeContext {
    AdvancedParticle* particle;
    int32_t type;
    const TypeRecord* record;  // null when the type is not in use
    AdvancedParticle* previous;
    const int8_t* fields;
    uint32_t salt;
    float size;
    // The factors of the type's keyframe cache, while a build walks it.
    const VariableFactor* factors = nullptr;

    // As getKeyframe: the real keyframe at max(position, 0).
    const Keyframe* keyframe(int32_t track, int32_t position) const {
        if (!record) return nullptr;
        const auto& keyframes = record->tracks[size_t(track)];
        const size_t at = size_t(std::max(position, 0));
        if (at >= keyframes.size() || keyframes[at].placeholder) return nullptr;
        return &keyframes[at];
    }
};

ParticleEmitter::KeyframeContext ParticleEmitter::keyframeContext() {
    AdvancedParticle* const p = currentParticle;
    const int32_t type = p ? int32_t(p->type) : kEmitterSelfType;
    const TypeRecord* record = typeRecord(type);
    if (record && record->vacant) record = nullptr;
    return {p, type, record, lastParticleOf(type), trackParticleFields().data(), frameCounter(), size};
}

void ParticleEmitter::buildTracksWalked(const TypeRecord& record, const KeyframeContext& context) {
    const auto buildTrack = [&](int32_t track) {
        if (track <= kEmissionTrack || track == kShapeTrack || track >= kTrackCount) return;
        currentTrack = track;
        float lastEnd = 0.0f, timeSum = 0.0f, delaySum = 0.0f;
        int32_t built = 0, at = -1;
        for (const Keyframe& keyframe : record.tracks[size_t(track)]) {
            ++at;
            if (keyframe.placeholder) continue;
            currentKeyframe = built;
            // The keyframe at the count of real ones so far: behind a
            // placeholder that is not the one walked.
            const Keyframe* f = at == built && context.record == &record ? &keyframe : context.keyframe(track, built);
            if (f) {
                float start = 0.0f;
                buildKeyframe(context, track, built, *f, start, lastEnd, timeSum, delaySum);
            }
            ++built;
        }
    };
    if (trackOrder.empty()) {
        for (int32_t track = 0; track < kTrackCount; ++track) buildTrack(track);
    } else {
        for (int32_t track : trackOrder) buildTrack(track);
    }
}

void ParticleEmitter::buildTypeAnimations(int32_t type) {
    const TypeRecord* record = typeRecord(type);
    if (!record || record->vacant) return;
    while (!pathTracks.empty()) spareTrackNodes.push_back(pathTracks.extract(pathTracks.begin()));
    // What every keyframe of the type reads, looked up once.
    KeyframeContext context = keyframeContext();
    const KeyframeCache* cache = context.record == record ? compiledKeyframes(type, *record) : nullptr;
    if (cache) {
        context.factors = cache->factors.data();
        float lastEnd = 0.0f, timeSum = 0.0f, delaySum = 0.0f;
        for (const CompiledKeyframe& entry : cache->keyframes) {
            if (entry.firstOfTrack) {
                currentTrack = entry.track;
                lastEnd = timeSum = delaySum = 0.0f;
            }
            currentKeyframe = entry.position;
            float start = 0.0f;
            buildKeyframe(context, entry.track, entry.position, *entry.keyframe, start, lastEnd, timeSum, delaySum,
                          &entry);
        }
    } else {
        buildTracksWalked(*record, context);
    }

    AdvancedParticle* p = currentParticle;
    if (!p) return;
    if (pathTransformSet && !pathTracks.empty()) applyPathTransform(p);
    if (!emissionEnabled) {
        const auto near = [](float a, float b) { return std::fabs(a - b) <= 0.001f; };
        if (near(p->rotationX, spawnRotation.x + 90.0f) && near(p->rotationY, spawnRotation.y) &&
            near(p->rotationZ, spawnRotation.z)) {
            p->flags = uint8_t((p->flags & ~kParticleRotationOrderMask) | 1u);
            const float rx = p->rotationX, ry = p->rotationY, rz = p->rotationZ;
            p->rotationX = -rx;
            p->rotationY = -rz;
            p->rotationZ = ry;
        }
    }
}

void ParticleEmitter::buildKeyframeAnimation(float& outStart, float& lastEnd, float& timeSum, float& delaySum) {
    const int32_t c = currentTrack;
    const int32_t k = currentKeyframe;
    if (c < 0 || c >= kTrackCount) return;
    const KeyframeContext context = keyframeContext();
    if (const Keyframe* f = context.keyframe(c, k)) {
        buildKeyframe(context, c, k, *f, outStart, lastEnd, timeSum, delaySum);
    }
}

void ParticleEmitter::buildKeyframe(const KeyframeContext& context, int32_t c, int32_t k, const Keyframe& f,
                                    float& outStart, float& lastEnd, float& timeSum, float& delaySum,
                                    const CompiledKeyframe* compiled) {
    AdvancedParticle* const p = context.particle;
    const int32_t type = context.type;
    // The emitter fades in once: later triggers leave its alpha alone.
    if (type == kEmitterSelfType && c == kAlphaTrack && triggerCount > 1) return;
    const int8_t fieldIndex = context.fields[c];
    const bool hasField = p && fieldIndex != kNoParticleField;
    const auto field = ParticleField(fieldIndex);

    switch (c) {
        case kSortTrack:
            if (p) p->sortGroup = uint8_t(truncateToInt32(double(f.cur) + 1.0));
            else sortOffset = f.cur + 1.0f;
            return;
        case kRdirTrack:
            if (p) {
                p->alignToMotion = f.startMin;
                for (const Term& term : f.startTerms) {
                    if (term.id == TERM_UP) alignPitchMode = 0;
                }
            }
            return;
        case kBillboardTrack:
            if (p) setParticleBillboard(p, truncateToInt32(f.cur));
            else setBillboardMode(truncateToInt32(f.cur));
            return;
        default:
            if (p ? !hasField : !animateSelf) return;
            break;
    }

    RandomState* const state = keyframeState(f);
    currentRandomState = state;
    AdvancedParticle* const previous = context.previous;
    const float size = context.size;
    const uint32_t salt = context.salt;
    const bool scaled = isPositionTrack(c) || c == kPivotZTrack || (p && c >= kScaleXTrack && c <= kScaleZTrack);
    const auto apply = [this, size](const Term& term, float& value, bool scaledOperand, float operand) {
        if (!applyPlainTerm(term, size, value, scaledOperand, operand)) {
            applyTerm(term, *this, value, scaledOperand, operand);
        }
    };
    // The range draws run on a copy of the stream held in registers, stored
    // back before the terms, which may draw too.
    RandomState stream;
    const auto drawBetween = [&stream, salt](float minimum, float maximum) {
        if (!(maximum > minimum)) return minimum;
        return minimum + drawRandom(stream, salt) * (maximum - minimum);
    };

    float startMin = f.startMin, startMax = f.startMax, endMin = f.endMin, endMax = f.endMax;
    float timeMin = f.timeMin, timeMax = f.timeMax, delayMin = f.delayMin, delayMax = f.delayMax;
    const auto leading = [&](int list, const TermList& terms, float& minimum, float& maximum) {
        if (!compiled) return applyLeadingVariables(terms, *this, minimum, maximum);
        const VariableFactor* factor = context.factors + compiled->firstFactor[list];
        for (uint32_t i = 0; i < compiled->factorCounts[list]; ++i, ++factor) {
            (factor->maximum ? maximum : minimum) *= *factor->value;
        }
        return terms.begin() + std::ptrdiff_t(compiled->leadingCounts[list]);
    };
    const auto startFrom = leading(0, f.startTerms, startMin, startMax);
    const auto endFrom = leading(1, f.endTerms, endMin, endMax);
    const auto timeFrom = leading(2, f.timeTerms, timeMin, timeMax);
    const auto delayFrom = leading(3, f.delayTerms, delayMin, delayMax);

    stream = *state;
    float start = drawBetween(startMin, startMax);
    float end = drawBetween(endMin, endMax);
    float time = drawBetween(timeMin, timeMax);
    float delay = drawBetween(delayMin, delayMax);
    const float drawnStart = start, drawnEnd = end, drawnTime = time, drawnDelay = delay;
    float repeat = 0.0f;
    int32_t loops = -2;

    if (c == kRedTrack || c == kGreenTrack || c == kBlueTrack) {
        if (f.prev > 0.0f) {
            const float v = drawBetween(-f.prev, f.prev);
            start = std::clamp(start * (1.0f + v), 0.0f, 255.0f);
        }
        if (f.cur > 0.0f) {
            const float v = drawBetween(-f.cur, f.cur);
            end = std::clamp(end * (1.0f + v), 0.0f, 255.0f);
        }
    }
    *state = stream;

    const auto isArithmetic = [](int32_t id) {
        return id == TERM_ADD || id == TERM_MULTIPLY || id == TERM_SUBTRACT_FROM;
    };
    // "i" and "sv" read the burst index; "sv" after "i" or "li" adds instead.
    const auto indexOperand = [this](const Term& term, bool afterIndex) {
        return term.id == TERM_START_VALUE && afterIndex ? -1.0f : float(emitIndex);
    };

    // Start.
    bool startRelative = false;
    {
        bool afterLastRow = false, afterIndex = false;
        for (auto it = startFrom; it != f.startTerms.end(); ++it) {
            const Term& term = *it;
            if (term.id == -1) continue;
            bool lastRow = false;
            if (isArithmetic(term.id)) {
                if (scaled) start *= size;
                if (afterLastRow) apply(term, start, false, drawnStart);
                else if (previous && hasField) apply(term, start, false, *particleField(previous, field));
                startRelative = true;
            } else if (term.id == TERM_INDEX || term.id == TERM_START_VALUE) {
                apply(term, start, scaled, indexOperand(term, afterIndex));
                afterIndex = afterIndex || term.id == TERM_INDEX;
            } else if (term.id == TERM_LOOP_INDEX) {
                apply(term, start, scaled, float(loopCount));
                afterIndex = true;
            } else {
                apply(term, start, scaled, 1.0f);
                lastRow = true;
            }
            afterLastRow = lastRow;
        }
    }
    if (k == 0) lastEnd = start;

    // End.
    bool endRelative = false;
    {
        bool afterLastRow = false, afterIndex = false;
        for (auto it = endFrom; it != f.endTerms.end(); ++it) {
            const Term& term = *it;
            if (term.id == -1) continue;
            bool lastRow = false;
            if (isArithmetic(term.id)) {
                if (scaled && k == 0 && term.id != TERM_MULTIPLY) end *= size;
                float operand;
                if (afterLastRow) operand = drawnEnd;
                else if (k == 0) operand = scaled && !startRelative ? start * size : start;
                else operand = lastEnd;
                apply(term, end, false, operand);
                endRelative = true;
            } else if (term.id == TERM_LOOP) {
                if (const int32_t* n = std::get_if<int32_t>(&term.argument)) loops = *n;
            } else if (term.id == TERM_YOYO) {
                repeat = 2.0f;
            } else if (term.id == TERM_INDEX || term.id == TERM_START_VALUE) {
                apply(term, end, scaled, indexOperand(term, afterIndex));
                afterIndex = afterIndex || term.id == TERM_INDEX;
            } else if (term.id == TERM_LOOP_INDEX) {
                apply(term, end, scaled, float(loopCount));
                afterIndex = true;
            } else if (term.id == TERM_MIN_VARIABLE || term.id == TERM_MAX_VARIABLE) {
                apply(term, end, scaled, 0.0f);
            } else {
                apply(term, end, scaled, 2.0f);
                lastRow = true;
            }
            afterLastRow = lastRow;
        }
    }

    // Time and delay.
    const auto evaluate = [&](const TermList& terms, TermList::const_iterator from, float& value, float drawn,
                              float arithmetic, bool loopTerm, float lastRowOperand) {
        bool afterLastRow = false, afterIndex = false;
        for (auto it = from; it != terms.end(); ++it) {
            const Term& term = *it;
            if (term.id == -1) continue;
            bool lastRow = false;
            if (isArithmetic(term.id)) {
                apply(term, value, false, afterLastRow ? drawn : arithmetic);
            } else if (loopTerm && term.id == TERM_LOOP) {
                if (const int32_t* n = std::get_if<int32_t>(&term.argument)) loops = *n;
            } else if (term.id == TERM_INDEX || term.id == TERM_START_VALUE) {
                apply(term, value, scaled, indexOperand(term, afterIndex));
                afterIndex = afterIndex || term.id == TERM_INDEX;
            } else if (term.id == TERM_LOOP_INDEX) {
                apply(term, value, scaled, float(loopCount));
                afterIndex = true;
            } else if (term.id == TERM_MIN_VARIABLE || term.id == TERM_MAX_VARIABLE) {
                apply(term, value, scaled, 0.0f);
            } else {
                apply(term, value, scaled, lastRowOperand);
                lastRow = true;
            }
            afterLastRow = lastRow;
        }
    };
    evaluate(f.timeTerms, timeFrom, time, drawnTime, k == 0 ? end - start : timeSum, true, 3.0f);
    evaluate(f.delayTerms, delayFrom, delay, drawnDelay, timeSum + delaySum, false, 4.0f);

    // Spawn points from the shape track's distribution.
    if (p && isPositionTrack(c)) {
        if (const Keyframe* s = compiled ? compiled->shape : context.keyframe(kShapeTrack, k)) {
            currentRandomState = nullptr;
            applyShapeDistribution(truncateToInt32(s->prev), start, s->startTerms, s->startMin, s->startMax);
            applyShapeDistribution(truncateToInt32(s->cur), end, s->endTerms, s->endMin, s->endMax);
            currentRandomState = state;
        }
    }
    if (c == kTrailTrack && p) p->trailType = uint8_t(truncateToInt32(double(f.cur) + 1.0));

    if (scaled) {
        if (!startRelative) start *= size;
        if (!endRelative) end *= size;
    }
    outStart = start;
    lastEnd = end;
    const float startAge = std::max(timeSum + delaySum, delay);
    timeSum += time;
    delaySum += delay;

    if (k == 0 && isPositionTrack(c)) {
        const float offset = c == kXTrack ? spawnPoint.x : c == kZTrack ? spawnPoint.z : spawnPoint.y;
        start += offset;
        end += offset;
    }
    if (c >= kRotationXTrack && c <= kRotationZTrack) {
        const float offset =
            c == kRotationXTrack ? spawnRotation.x : c == kRotationZTrack ? spawnRotation.z : spawnRotation.y;
        start += offset;
        end += offset;
    }

    const uint8_t ease = easingOf(f.ease);
    if (p && isPositionTrack(c) && pathTransformSet) {
        findPathTrack(c) = {c, f.ease, start, end, time, startAge, repeat, loops};
    } else if (p) {
        if (k == 0) *particleField(p, field) = start;
        if (f.hasEnd) {
            int32_t mode = truncateToInt32(repeat);
            if (repeat == 0.0f && loops == -1) mode = kParticleRepeatLoop;
            if (mode != 0) repeatingAnimations = 1;
            uint8_t curve = ease;
            if (c == kTrailTrack && loops >= -1) {
                const float n = loops == -1 ? 1000.0f : float(loops);
                end *= n;
                time = (time <= 0.0f ? stepTime() : time) * n;
                curve = 0;
                loops = -2;
            }
            addParticleAnimation(p, field, curve, uint8_t(std::clamp(mode, 0, 255)), kParticleValueFloat, end, time,
                                 startAge);
            if ((c == kFrameTrack || c == kTrailTrack) && mode == 0 && loops >= 0) {
                for (int32_t copy = 1; copy <= loops; ++copy) {
                    // A full array refuses every further copy.
                    if (!addParticleAnimationFrom(p, field, curve, kParticleRepeatClamp, kParticleValueFloat, start,
                                                  end, time, float(copy) * (startAge + time))) {
                        break;
                    }
                }
            }
        }
    } else {
        animateSelfProperty(c, k, f, start, end, time, startAge);
    }
    currentRandomState = nullptr;
}

void ParticleEmitter::animateSelfProperty(int32_t track, int32_t keyframe, const Keyframe& frame, float start,
                                          float end, float time, float startAge) {
    // The property's address, how it is marked, and how it is set at once.
    void* address = nullptr;
    Animation* animation = nullptr;
    const auto make = [&](auto* a, void* value) {
        a->setAnimationTarget(this);
        a->setValueAddress(value);
        animation = a;
        address = value;
    };
    const bool now = keyframe == 0;
    switch (track) {
        case kXTrack: case kYTrack: case kZTrack: {
            float* v = track == kXTrack ? &x : track == kYTrack ? &y : &z;
            if (now) {
                setPosition(track == kXTrack ? start : x, track == kYTrack ? start : y, track == kZTrack ? start : z);
            }
            if (frame.hasEnd) make(AnimationTemplated<FloatPositionTransform>::allocate(), v);
            break;
        }
        case kRedTrack: case kGreenTrack: case kBlueTrack: {
            // The tint is stored blue, green, red.
            const int channel = track - kRedTrack;
            if (now) {
                int32_t rgb[3] = {color[2], color[1], color[0]};
                rgb[channel] = std::clamp(truncateToInt32(start), 0, 255);
                setColor(rgb[0], rgb[1], rgb[2], -1.0f);
            }
            if (frame.hasEnd) {
                make(AnimationTemplated<ByteTransform>::allocate(), &color[2 - channel]);
                end = float(std::clamp(truncateToInt32(end), 0, 255));
            }
            break;
        }
        case kAlphaTrack:
            if (now) {
                alpha = start;
                invalidateAnimated(AnimatedProperty::Alpha);
            }
            if (frame.hasEnd) make(AnimationTemplated<FloatAlphaTransform>::allocate(), &alpha);
            break;
        case kRotationXTrack: case kRotationYTrack: case kRotationZTrack: {
            float* v = track == kRotationXTrack ? &rotationX : track == kRotationYTrack ? &rotationY : &rotationZ;
            if (now) {
                setRotation(track == kRotationXTrack ? start : rotationX, track == kRotationYTrack ? start : rotationY,
                            track == kRotationZTrack ? start : rotationZ);
            }
            if (frame.hasEnd) make(AnimationTemplated<FloatRotationTransform>::allocate(), v);
            break;
        }
        case kScaleXTrack: case kScaleYTrack: case kScaleZTrack: {
            float* v = track == kScaleXTrack ? &scaleX : track == kScaleYTrack ? &scaleY : &scaleZ;
            if (now) {
                setScale(track == kScaleXTrack ? start : scaleX, track == kScaleYTrack ? start : scaleY,
                         track == kScaleZTrack ? start : scaleZ);
            }
            if (frame.hasEnd) make(AnimationTemplated<FloatScaleTransform>::allocate(), v);
            break;
        }
        case kPivotXTrack: case kPivotYTrack: case kPivotZTrack: {
            float* v = track == kPivotXTrack ? &pivotX : track == kPivotYTrack ? &pivotY : &pivotZ;
            if (now) {
                setPivot(track == kPivotXTrack ? start : pivotX, track == kPivotYTrack ? start : pivotY,
                         track == kPivotZTrack ? start : pivotZ);
            }
            if (frame.hasEnd) make(AnimationTemplated<FloatRegistrationTransform>::allocate(), v);
            break;
        }
        default:
            return;
    }
    if (!animation || !address || !animator) {
        if (animation) animation->release();
        return;
    }
    if (track == kAlphaTrack && playOnce) {
        fadeOutPending = end <= 0.0f;
        if (fadeOutPending) {
            animation->addEventListener(Animation::EVENT_FINISHED,
                                        SpecificFunctor<ParticleEmitter, Event*>(this, &ParticleEmitter::onSelfFadeFinished));
        }
    }
    animator->addAnimation(animation, frame.ease, keyframe == 0 ? 1 : 0, time, end, startAge);
}

void ParticleEmitter::onSelfFadeFinished(Event*) { onFadedOut(); }

void ParticleEmitter::applyShapeDistribution(int32_t code, float& value, const TermList& terms, float minimum,
                                             float maximum) {
    if (emitTotal == 0) return;
    // The same stream for the x, y and z calls of one particle: one point.
    RandomState state{1, int32_t(uint32_t(seedOffset) + uint32_t(emitIndex) * 1289746u +
                                 uint32_t(loopCount) * 23678u)};
    const uint32_t salt = frameCounter();
    const auto draw = [&state, salt] { return drawRandom(state, salt); };
    const int32_t track = currentTrack;
    const auto component = [track](const Vector3& v) { return track == kXTrack ? v.x : track == kYTrack ? v.y : v.z; };
    switch (code) {
        case kShapeCircle2D: {
            if (track == kYTrack) return;
            float step, offset;
            if (std::sqrt(minimum * minimum + maximum * maximum) > 0.0f) {
                step = maximum;
                offset = minimum;
            } else {
                step = offset = 360.0f / float(emitTotal);
            }
            if (step > offset) offset += draw() * (step - offset);
            float angle = float(emitIndex) * step + offset;
            for (const Term& term : terms) {
                if (term.id == TERM_START_VALUE) applyTerm(term, *this, angle, false, -1.0f);
                else if (term.id == TERM_RANDOM) angle = draw() * 360.0f;
            }
            Vector3 v{0.0f, 0.0f, value};
            rotateAboutY(v, angle);
            value = track == kXTrack ? v.x : v.z;
            return;
        }
        case kShapeSphere: {
            Vector3 v{0.0f, 0.0f, value};
            // Turns by draw x 360 degrees, about y and then about x.
            const SinCos* turns = randomTurnTable();
            const SinCos turnY = turns[drawRandomIndex(state, salt)];
            const SinCos turnX = turns[drawRandomIndex(state, salt)];
            rotateAboutY(v, turnY);
            rotateAboutX(v, turnX);
            value = component(v);
            return;
        }
        case kShapeSquare:
        case kShapeCube: {
            const float g = draw(), l = draw(), m = draw(), o = draw();
            const int32_t face = code == kShapeSquare ? truncateToInt32(std::min(1.0f, 2.0f * g))
                                                             : truncateToInt32(std::min(2.0f, 3.0f * g));
            const float v = value;
            Vector3 point{v * (2.0f * l - 1.0f), v * (2.0f * m - 1.0f), v * (2.0f * o - 1.0f)};
            const float side = draw() <= 0.5f ? -v : v;
            if (face == 0) point.x = side;
            else if (face == 1) point.z = side;
            else point.y = side;
            value = component(point);
            return;
        }
        default:
            return;
    }
}

void ParticleEmitter::applyPathTransform(AdvancedParticle* p) {
    const PathTrack* entries[3] = {};
    Vector3 start{p->x, p->y, p->z}, end{p->x, p->y, p->z};
    for (int axis = 0; axis < 3; ++axis) {
        auto it = pathTracks.find(axis + 1);
        if (it == pathTracks.end()) continue;
        entries[axis] = &it->second;
        (&start.x)[axis] = it->second.start;
        (&end.x)[axis] = it->second.end;
    }
    Vector3 s{start.x - spawnPoint.x, start.y - spawnPoint.y, start.z - spawnPoint.z};
    Vector3 d{end.x - start.x, end.y - start.y, end.z - start.z};
    // One table look-up per angle for both vectors.
    if (pathTransform.rx != 0.0f) {
        const SinCos sc = sinCosDegrees(pathTransform.rx);
        rotateAboutX(s, sc);
        rotateAboutX(d, sc);
    }
    if (pathTransform.ry != 0.0f) {
        const SinCos sc = sinCosDegrees(pathTransform.ry);
        rotateAboutY(s, sc);
        rotateAboutY(d, sc);
    }
    if (pathTransform.rz != 0.0f) {
        const SinCos sc = sinCosDegrees(pathTransform.rz);
        rotateAboutZ(s, sc);
        rotateAboutZ(d, sc);
    }
    d = {d.x * pathTransform.scale, d.y * pathTransform.scale, d.z * pathTransform.scale};
    p->x = s.x + spawnPoint.x;
    p->y = s.y + spawnPoint.y;
    p->z = s.z + spawnPoint.z;

    const auto moves = [&](int axis) {
        const PathTrack* e = entries[axis];
        return e && e->time > 0.0f && e->start != e->end;
    };
    const PathTrack* first = &pathTracks.begin()->second;
    float longestTime = 0.0f, longestDelay = 0.0f, sideTime = 0.0f, sideDelay = 0.0f;
    for (const auto& [id, e] : pathTracks) {
        longestTime = std::max(longestTime, e.time);
        longestDelay = std::max(longestDelay, e.delay);
        if (id == 1 || id == 3) {
            sideTime = std::max(sideTime, e.time);
            sideDelay = std::max(sideDelay, e.delay);
        }
    }
    const PathTrack* firstSide = entries[0] ? entries[0] : entries[2];
    const PathTrack* firstSideMoving = moves(0) ? entries[0] : moves(2) ? entries[2] : nullptr;
    const Vector3 base{spawnPoint.x, spawnPoint.y, spawnPoint.z};
    for (int axis = 0; axis < 3; ++axis) {
        int32_t ease = 0;
        float repeat = 0.0f, time = 0.0f, delay = 0.0f;
        if (moves(axis)) {
            const PathTrack* e = entries[axis];
            ease = e->ease, repeat = e->repeat, time = e->time, delay = e->delay;
        } else if (axis == 1 || !firstSideMoving) {
            repeat = first->repeat, time = longestTime, delay = longestDelay;
        } else {
            ease = firstSideMoving->ease;
            repeat = firstSide ? firstSide->repeat : 0.0f;
            time = sideTime, delay = sideDelay;
        }
        const int32_t mode = std::clamp(truncateToInt32(repeat), 0, 255);
        // A repeat mode plays only while the system evaluates repeating.
        if (mode != 0) repeatingAnimations = 1;
        const float target = (&s.x)[axis] + (&d.x)[axis] + (&base.x)[axis];
        addParticleAnimation(p, ParticleField(int(ParticleField::X) + axis), easingOf(ease), uint8_t(mode),
                             kParticleValueFloat, target, time, delay);
    }
}

}  // namespace keld
