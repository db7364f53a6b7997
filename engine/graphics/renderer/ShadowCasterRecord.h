#pragma once
// What a volumetric shadow caster hands the renderer each frame: a record
// that starts every caster object (a model's per-mesh job extends it), and
// the intrusive lists the records go on. A record has one link, so it is on
// at most one list, at most once; push refuses a record already on a list,
// and an owner that deletes a listed record unlinks it first. Game-and-render
// thread only; no locks.

#include <cstdint>

namespace keld {

class RenderRecordOwner;
class ShadowCasterList;
class VertexAttributeArray;

struct ShadowCasterRecord {
    ShadowCasterRecord* next = nullptr;
    // The caster's shadow vertex positions; null until filled.
    const VertexAttributeArray* vertexData = nullptr;
    // The object that made the record: its transform places the volume.
    RenderRecordOwner* owner = nullptr;
    // The list the record is on, or null.
    ShadowCasterList* list = nullptr;

    bool isListed() const { return list != nullptr; }
    // Leaves its list, if any.
    void unlink();
};

class ShadowCasterList {
public:
    ShadowCasterList() = default;
    ShadowCasterList(const ShadowCasterList&) = delete;
    ShadowCasterList& operator=(const ShadowCasterList&) = delete;
    ~ShadowCasterList() { clear(); }

    ShadowCasterRecord* first() const { return head_; }
    bool empty() const { return head_ == nullptr; }
    // Pushes at the front; false (nothing changes) when the record is null
    // or already on a list.
    bool push(ShadowCasterRecord* record) {
        if (!record || record->list) return false;
        record->next = head_;
        record->list = this;
        head_ = record;
        return true;
    }
    // Takes the record out; false when it is not on this list.
    bool remove(ShadowCasterRecord* record) {
        if (!record || record->list != this) return false;
        for (ShadowCasterRecord** at = &head_; *at; at = &(*at)->next) {
            if (*at != record) continue;
            *at = record->next;
            record->next = nullptr;
            record->list = nullptr;
            return true;
        }
        return false;
    }
    // Every record leaves the list.
    void clear() {
        while (ShadowCasterRecord* record = head_) {
            head_ = record->next;
            record->next = nullptr;
            record->list = nullptr;
        }
    }
    int32_t count() const {
        int32_t n = 0;
        for (const ShadowCasterRecord* r = head_; r; r = r->next) ++n;
        return n;
    }

private:
    ShadowCasterRecord* head_ = nullptr;
};

inline void ShadowCasterRecord::unlink() {
    if (list) list->remove(this);
}

}  // namespace keld
