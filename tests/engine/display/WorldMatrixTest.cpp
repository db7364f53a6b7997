// World matrices of random chains against a double-precision model of the
// six cases, plain chains against glm, and the render walk's use of them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "DisplayTestSupport.h"
#include "TreeModel.h"
#include "WorldMarksCheck.h"
#include "engine/core/math/TrigTables.h"

namespace keld {
namespace {

using WorldMatrixTest = testing::DisplayTest;

// The objects the verifying builds' check reported.
std::vector<DisplayObject*> worldMatrixTestReported;

// What the model keeps per object: its world matrix, its children's anchor
// and whether it counts as placed (not the identity).
struct Placement {
    std::array<double, 16> w{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<double, 3> anchor{0, 0, 0};
    bool placed = false;
};

// The world matrix of `o` below a parent placed as `P` (null for a root), in
// double precision, written from the cases as they are stated.
Placement model(const DisplayObject& o, const Placement* P) {
    const DisplayObject* p = o.parent;
    const double pf[3] = {p ? p->axisFactorX : 1.0, p ? p->axisFactorY : 1.0, p ? p->axisFactorZ : 1.0};
    const double pi = p ? p->inverseUnitScale : 1.0, po = p ? p->unitOffset : 0.0;
    const bool parentUnit = p && (p->flags & kFlagUnitScale);
    const bool parentPlaced = P && P->placed;
    const double f[3] = {o.axisFactorX, o.axisFactorY, o.axisFactorZ};
    const double s[3] = {o.scaleX, o.scaleY, o.scaleZ};
    const double u = o.unitScale, i = o.inverseUnitScale, off = o.unitOffset;
    const bool unit = o.flags & kFlagUnitScale;
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::array<double, 16>& pw = P ? P->w : identity;
    auto pc = [&](int j, int r) { return pw[size_t(j * 4 + r)]; };
    Placement out;
    out.w = identity;
    auto sumColumns = [&](int r) { return out.w[size_t(r)] + out.w[size_t(4 + r)] + out.w[size_t(8 + r)]; };

    if ((o.flags & kFlagCustomMatrix) && o.customMatrix) {
        double m[16];
        for (int k = 0; k < 16; ++k) m[k] = o.customMatrix[size_t(k)];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r) m[c * 4 + r] *= s[c];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[c * 4 + r] *= pi * pf[r];
        for (int r = 0; r < 3; ++r) m[12 + r] -= po;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double v = 0;
                for (int k = 0; k < 4; ++k) v += pw[size_t(k * 4 + r)] * m[c * 4 + k];
                out.w[size_t(c * 4 + r)] = v;
            }
        for (int r = 0; r < 3; ++r) out.anchor[size_t(r)] = out.w[size_t(12 + r)];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r) out.w[size_t(c * 4 + r)] *= u;
        for (int r = 0; r < 3; ++r) out.w[size_t(12 + r)] += off * sumColumns(r);
        out.placed = true;
        return out;
    }
    if (o.flags & kFlagLocalTransform) {
        double B[3][3], PI = 1, A[3] = {0, 0, 0};
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) B[j][r] = parentPlaced ? pc(j, r) * pf[j] : (j == r ? 1 : 0);
        if (parentPlaced) {
            PI = pi;
            for (int r = 0; r < 3; ++r) A[r] = P->anchor[size_t(r)];
        }
        double b[3];
        for (int r = 0; r < 3; ++r) b[r] = PI * (B[0][r] * o.x + B[1][r] * o.y + B[2][r] * o.z) + A[r];
        double C[3][3];
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) {
                double v = 0;
                for (int k = 0; k < 3; ++k) v += B[k][r] * o.rotationMatrix[j * 3 + k];
                C[j][r] = v * s[j] * f[j] * PI * u;
            }
        const double piv[3] = {o.pivotX, o.pivotY, o.pivotZ};
        const bool pivot = o.flags & kFlagPivot;
        const bool toChildren = (o.flags & kFlagPivotAppliesToChildren) && (o.flags & kFlagHasChildren);
        auto apply = [&](const double weights[3], double into[3]) {
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) into[r] += C[j][r] * weights[j];
        };
        double t[3] = {b[0], b[1], b[2]}, anchor[3] = {b[0], b[1], b[2]};
        const double withFactor[3] = {-piv[0] * i * f[0], -piv[1] * i * f[1], -piv[2] * i * f[2]};
        const double plain[3] = {-piv[0] * i, -piv[1] * i, -piv[2] * i};
        const double offset[3] = {off, off, off};
        if (!parentPlaced) {  // case 5
            if (pivot) apply(withFactor, t);
            if (pivot && toChildren) std::copy(t, t + 3, anchor);
            if (unit) apply(offset, t);
        } else if (unit) {
            if (pivot && !toChildren) {
                const double w[3] = {off + withFactor[0], off + withFactor[1], off + withFactor[2]};
                apply(w, t);
            } else if (pivot) {
                apply(withFactor, t);
                std::copy(t, t + 3, anchor);
                apply(offset, t);
            } else {
                apply(offset, t);
            }
        } else if (pivot) {
            apply(plain, t);
            if (toChildren) std::copy(t, t + 3, anchor);
        }
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) out.w[size_t(j * 4 + r)] = C[j][r];
        for (int r = 0; r < 3; ++r) out.w[size_t(12 + r)] = t[r], out.anchor[size_t(r)] = anchor[r];
        out.placed = true;
        return out;
    }
    if (parentPlaced) {
        for (int j = 0; j < 3; ++j)
            for (int r = 0; r < 3; ++r) {
                double v = pc(j, r);
                if (parentUnit) {
                    v *= u * pi * pf[j] * f[j];
                } else if (unit) {
                    v *= u * f[j];
                }
                out.w[size_t(j * 4 + r)] = v;
            }
        for (int r = 0; r < 3; ++r) {
            out.anchor[size_t(r)] = P->anchor[size_t(r)];
            out.w[size_t(12 + r)] = P->anchor[size_t(r)] + (unit ? off * sumColumns(r) : 0.0);
        }
        out.placed = true;
        return out;
    }
    if (unit) {
        for (int j = 0; j < 3; ++j) {
            out.w[size_t(j * 5)] = u * f[j];
            out.w[size_t(12 + j)] = off * u * f[j];
        }
    }
    return out;
}

void expectMatches(const float* actual, const std::array<double, 16>& expected, const std::string& what) {
    double scale = 1.0;
    for (double v : expected) scale = std::max(scale, std::fabs(v));
    for (int k = 0; k < 16; ++k) {
        ASSERT_NEAR(actual[k], expected[size_t(k)], 1e-5 * scale) << what << " element " << k;
    }
}

TEST_F(WorldMatrixTest, RandomChainsMatchTheDoublePrecisionModel) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unitRange(0.0f, 1.0f);
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * unitRange(random); };
    auto chance = [&](float p) { return unitRange(random) < p; };
    for (int trial = 0; trial < 60; ++trial) {
        DisplayObject* root = make();
        std::vector<DisplayObject*> nodes{root};
        for (int n = 0; n < 12; ++n) {
            // Mostly chains, some branches.
            DisplayObject* parent = chance(0.7f) ? nodes.back() : nodes[random() % nodes.size()];
            nodes.push_back(make(parent));
        }
        for (DisplayObject* o : nodes) {
            o->rotationOrder = int(random() % 6);
            if (chance(0.75f)) {
                o->setPosition(range(-5, 5), range(-5, 5), range(-5, 5));
                o->setRotation(range(-360, 360), range(-360, 360), range(-360, 360));
                o->setScale(range(0.5f, 2), range(0.5f, 2), range(-2, -0.5f));
            }
            if (chance(0.4f)) o->setPivot(range(-2, 2), range(-2, 2), range(-2, 2));
            if (chance(0.4f)) o->setPivotAppliesToChildren(false);
            if (chance(0.3f)) {
                o->flags |= kFlagUnitScale;
                o->unitScale = range(0.5f, 2);
                o->inverseUnitScale = 1.0f / o->unitScale;
                o->unitOffset = range(-1, 1);
            }
            if (chance(0.3f)) {
                o->axisFactorX = range(0.5f, 1.5f);
                o->axisFactorY = range(0.5f, 1.5f);
                o->axisFactorZ = range(0.5f, 1.5f);
            }
            if (o != root && chance(0.12f)) {
                float* m = o->ensureCustomMatrix();
                for (int k = 0; k < 15; ++k) {
                    if (k % 4 != 3) m[k] = range(-1.5f, 1.5f);
                }
                o->flags |= kFlagCustomMatrix;
            }
        }
        DisplayObject::flushInvalidations();
        std::map<const DisplayObject*, Placement> expected;
        for (DisplayObject* o = root;; o = o->preorderNext) {
            o->updateWorldMatrix();
            const Placement* parent = o->parent ? &expected.at(o->parent) : nullptr;
            expected[o] = model(*o, parent);
            expectMatches(o->worldMatrix(), expected[o].w, "trial " + std::to_string(trial));
            for (int r = 0; r < 3; ++r)
                ASSERT_NEAR(o->childAnchor[r], expected[o].anchor[size_t(r)], 1e-5 * 64) << "anchor, trial " << trial;
            ASSERT_EQ((o->flags & kFlagWorldNotIdentity) != 0, expected[o].placed);
            if (o == root->subtreeLast) break;
        }
    }
}

// A table angle as glm turns it: the sine table's step, in radians.
float tableRadians(float degrees) { return float(double(sinCosIndex(degrees)) * 2.0 * kPi / kSinCosSteps); }

TEST_F(WorldMatrixTest, PlainChainsMatchGlm) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (int trial = 0; trial < 40; ++trial) {
        DisplayObject* root = make();
        DisplayObject* parent = root;
        glm::mat4 world(1.0f);
        std::vector<std::pair<DisplayObject*, glm::mat4>> chain;
        for (int depth = 0; depth < 6; ++depth) {
            DisplayObject* o = make(parent);
            const float x = value(random), y = value(random), z = value(random);
            const float rx = value(random) * 60, ry = value(random) * 60, rz = value(random) * 60;
            const float sx = 0.6f + std::fabs(value(random)) / 3, sy = 1.2f, sz = 0.8f;
            o->setPosition(x, y, z);
            o->setRotation(rx, ry, rz);
            o->setScale(sx, sy, sz);
            // The basis Rz Rx Ry, read as columns: Ry(-y) Rx(-x) Rz(-z).
            glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
            local = glm::rotate(local, -tableRadians(ry), glm::vec3(0, 1, 0));
            local = glm::rotate(local, -tableRadians(rx), glm::vec3(1, 0, 0));
            local = glm::rotate(local, -tableRadians(rz), glm::vec3(0, 0, 1));
            local = glm::scale(local, glm::vec3(sx, sy, sz));
            world = world * local;
            chain.emplace_back(o, world);
            parent = o;
        }
        DisplayObject::flushInvalidations();
        for (DisplayObject* o = root;; o = o->preorderNext) {
            o->renderVisit();
            if (o == root->subtreeLast) break;
        }
        for (const auto& [o, expected] : chain) {
            std::array<double, 16> e;
            const float* m = glm::value_ptr(expected);
            for (int k = 0; k < 16; ++k) e[size_t(k)] = m[k];
            expectMatches(o->worldMatrix(), e, "glm trial " + std::to_string(trial));
        }
    }
}

TEST_F(WorldMatrixTest, ObjectWithoutTransformsUnderAnIdentityParentIsTheIdentity) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    o->worldMatrix()[12] = 5;  // stale
    o->flags |= kFlagWorldNotIdentity;
    o->updateWorldMatrix();
    EXPECT_EQ(o->worldMatrix()[12], 0.0f);
    EXPECT_EQ(o->flags & kFlagWorldNotIdentity, 0u);
    o->setPosition(1, 2, 3);
    o->updateWorldMatrix();
    EXPECT_EQ(o->worldMatrix()[13], 2.0f);
    EXPECT_NE(o->flags & kFlagWorldNotIdentity, 0u);
    // The 28-float block the renderer reads: the matrix, then the normal rows.
    EXPECT_EQ(o->transformStorage(), o->worldMatrix());
    EXPECT_EQ(o->transformStorage()[16], 1.0f);
    EXPECT_EQ(o->transformStorage()[21], 1.0f);
}

// Matrices are made again only when something they are made of changed:
// after each change below, updating the tree in walk order must give what
// a forced update of every object gives, and an unchanged object keeps its
// stamp.
TEST_F(WorldMatrixTest, ChangeTrackingMissesNoChangeAndSkipsUnchangedObjects) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(a);
    DisplayObject* c = make(b);
    DisplayObject* other = make(root);
    a->setPosition(10, 0, 0);
    b->setPosition(0, 5, 0);
    c->setRotation(0, 0, 30);
    other->setPosition(-4, 2, 1);
    const std::vector<DisplayObject*> all{root, a, b, c, other};
    auto updateAll = [&] {
        DisplayObject::flushInvalidations();
        for (DisplayObject* n = root; n; n = n->preorderNext) n->updateWorldMatrix();
    };
    updateAll();
    std::map<DisplayObject*, uint64_t> stamps;
    for (DisplayObject* n : all) stamps[n] = n->worldStamp;
    updateAll();
    for (DisplayObject* n : all) EXPECT_EQ(n->worldStamp, stamps[n]) << "recomputed without a change";

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"the parent's setter", [&] { a->setPosition(3, 4, 5); }},
        {"a field written directly", [&] { b->y = 9; }},
        {"a scale animated in place", [&] { *a->animatedScale(0) = 2; }},
        {"a rotation through the flush", [&] { a->setRotation(0, 45, 0); }},
        {"a pivot", [&] { b->setPivot(1, 1, 0); }},
        {"a unit scale", [&] {
             a->flags |= kFlagUnitScale;
             a->unitScale = 2;
             a->inverseUnitScale = 0.5f;
         }},
        {"an axis factor", [&] { b->axisFactorX = -1; }},
        {"a move to another parent", [&] { other->addChild(b); }},
        {"a custom matrix", [&] {
             c->ensureCustomMatrix()[12] = 7;
             c->flags |= kFlagCustomMatrix;
         }},
        {"the custom matrix written again", [&] { c->customMatrix[13] = 3; }},
    };
    for (const Change& change : changes) {
        change.apply();
        updateAll();
        std::map<DisplayObject*, std::array<float, 16>> tracked;
        for (DisplayObject* n : all) std::copy(n->worldMatrix(), n->worldMatrix() + 16, tracked[n].begin());
        for (DisplayObject* n : all) n->invalidateWorldMatrix();
        updateAll();
        for (DisplayObject* n : all) {
            for (int k = 0; k < 16; ++k) ASSERT_EQ(tracked[n][size_t(k)], n->worldMatrix()[k]) << change.name << ", entry " << k;
        }
    }
}

// The world pass makes what a forced update of every object makes after
// each announced change (setters, the flush, animated values, tree changes,
// custom matrices), and leaves subtrees with nothing announced unvisited.
TEST_F(WorldMatrixTest, WorldPassFollowsAnnouncedChangesAndSkipsTheRest) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(a);
    DisplayObject* c = make(b);
    DisplayObject* other = make(root);
    DisplayObject* otherChild = make(other);
    a->setPosition(10, 0, 0);
    b->setPosition(0, 5, 0);
    c->setRotation(0, 0, 30);
    other->setPosition(-4, 2, 1);
    otherChild->setScale(2, 1, 1);
    auto pass = [&] {
        DisplayObject::flushInvalidations();
        root->updateWorldMatrices();
    };
    pass();

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a position", [&] { a->setPosition(3, 4, 5); }},
        {"a deep position", [&] { c->setPosition(1, 1, 1); }},
        {"a rotation through the flush", [&] { b->setRotation(0, 45, 0); }},
        {"a scale animated in place", [&] {
             *a->animatedScale(1) = 3;
             a->invalidateAnimated(AnimatedProperty::Scale);
         }},
        {"a position animated in place", [&] {
             other->y = 7;
             other->invalidateAnimated(AnimatedProperty::Position);
         }},
        {"a pivot", [&] { b->setPivot(1, 1, 0); }},
        {"pivots to the children", [&] { b->setPivotAppliesToChildren(false); }},
        {"a field written and announced", [&] {
             otherChild->axisFactorX = -1;
             otherChild->markWorldMoved();
         }},
        {"a hidden object moved, then shown", [&] {
             other->hide();
             other->setPosition(6, 0, 2);
             pass();
             other->show();
         }},
        {"a move to another parent", [&] { other->addChild(b); }},
        {"a removal", [&] { other->removeChild(otherChild); }},
        {"the removed object moved and added back", [&] {
             otherChild->setPosition(9, 9, 9);
             c->addChild(otherChild);
         }},
        {"a custom matrix", [&] {
             a->ensureCustomMatrix()[12] = 7;
             a->flags |= kFlagCustomMatrix;
             a->invalidateWorldMatrix();
         }},
        {"the custom matrix written again", [&] { a->customMatrix[13] = 3; }},
    };
    for (const Change& change : changes) {
        change.apply();
        pass();
        // The objects in the tree now (a removed one is nobody's to update).
        std::vector<DisplayObject*> inTree;
        for (DisplayObject* n = root->preorderNext; n; n = n->preorderNext) inTree.push_back(n);
        std::map<DisplayObject*, std::array<float, 16>> passed;
        for (DisplayObject* n : inTree) std::copy(n->worldMatrix(), n->worldMatrix() + 16, passed[n].begin());
        for (DisplayObject* n : inTree) n->invalidateWorldMatrix();
        for (DisplayObject* n : inTree) n->updateWorldMatrix();
        for (DisplayObject* n : inTree) {
            for (int k = 0; k < 16; ++k) ASSERT_EQ(passed[n][size_t(k)], n->worldMatrix()[k]) << change.name << ", entry " << k;
        }
        pass();
        for (DisplayObject* n = root; n; n = n->preorderNext) {
            // The custom matrix is made every time: it stays marked.
            if (n != a && n != root) EXPECT_EQ(n->worldMarks, 0) << change.name << ": marks left after the pass";
        }
    }

    // Nothing announced: a field written behind the pass's back stays as it
    // was (the subtree was not visited) until the change is announced, and
    // a build that verifies the marks reports the object after the pass.
    a->flags &= ~uint32_t(kFlagCustomMatrix);
    a->invalidateWorldMatrix();
    pass();
    const uint64_t stamp = c->worldStamp;
    const float before = c->worldMatrix()[12];
    worldMatrixTestReported.clear();
    const DisplayObject::UnannouncedWorldWriteHandler outer = DisplayObject::unannouncedWorldWrite;
    DisplayObject::unannouncedWorldWrite = [](DisplayObject& o) { worldMatrixTestReported.push_back(&o); };
    c->x += 100;
    pass();
    DisplayObject::unannouncedWorldWrite = outer;
    EXPECT_EQ(c->worldStamp, stamp);
    EXPECT_EQ(c->worldMatrix()[12], before);
    if (KELD_VERIFY_WORLD_MARKS) {
        EXPECT_EQ(worldMatrixTestReported, std::vector<DisplayObject*>{c});
    } else {
        EXPECT_TRUE(worldMatrixTestReported.empty());
    }
    c->markWorldMoved();
    pass();
    EXPECT_NE(c->worldStamp, stamp);
    EXPECT_NE(c->worldMatrix()[12], before);
}

}  // namespace
}  // namespace keld
