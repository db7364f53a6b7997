#pragma once
// A live collection of objects. Members keep their insertion order, leave by
// themselves when their "deleted" property is set (also when they die), and
// the int property "size" follows the member count. Filtered sub-collections
// (filterByInt) follow their parent and the filtered property of every
// parent member, and can be filtered again.
//
// Members may come and go while the collection is walked: a member that
// leaves during a walk is skipped, and its slot is freed once the last walk
// of the collection has ended. A collection must outlive its walks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object/Object.h"

namespace keld {

class DataCollection : public Object {
public:
    // Comparisons of filterByInt: the member's value against the filter value.
    enum Comparison : int { Equal = 0, NotEqual = 1, Less = 2, LessOrEqual = 3, Greater = 4, GreaterOrEqual = 5 };

    DataCollection();
    ~DataCollection() override;

    // Appends a member; false for null, a released object or a member already
    // in. A sub-collection takes only objects of its parent that pass its filter.
    bool add(Object* object, int flags = 0);
    // Drops a member (and it leaves the sub-collections); false when absent.
    bool remove(Object* object);
    // Drops every member and sets "size" to 0.
    void clear();

    bool contains(const Object* object) const;
    // Bumped whenever a member joins or leaves: a copy of the members made
    // at one revision holds while the revision is unchanged.
    uint32_t revision() const { return revision_; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The member with that serial id, or null.
    Object* findById(int32_t id) const;

    // All members as a new list, in collection order.
    std::vector<Object*> members() const;
    // The members whose int property has the value, in collection order.
    std::vector<Object*> membersWithInt(std::string_view name, int32_t value) const;

    // The live sub-collection of the members whose int property compares to
    // the value (a missing property reads 0). Made on the first call and owned
    // by this collection; the same arguments give the same object. Null for an
    // empty name or a comparison outside 0-5.
    DataCollection* filterByInt(std::string_view name, int32_t value, int comparison = Equal);
    // The collection a sub-collection filters; null for a root collection.
    DataCollection* parent() const { return parent_; }

private:
    struct Node;
    struct Watch;

public:
    class Iterator {
    public:
        Iterator() = default;
        Iterator(const Iterator& other);
        Iterator& operator=(const Iterator& other);
        ~Iterator();
        Object* operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

    private:
        friend class DataCollection;
        Iterator(DataCollection* owner, Node* node);
        void skipLeft();
        void attach();
        void detach();
        DataCollection* owner_ = nullptr;
        Node* node_ = nullptr;
    };
    // Walks the members from first to last.
    Iterator begin();
    Iterator end() { return Iterator(); }

private:
    DataCollection(DataCollection* parent, std::string name, int32_t value, int comparison);
    bool passes(const Object* object) const;
    void append(Object* object);
    void unlink(Node* node);
    void removeNode(Node* node);
    void memberLeft(Node* node);
    void watchParentMember(Object* object);
    void forgetParentMember(int32_t id, Object* object);
    // Whether the object is still in the root collection of this chain: a
    // member that only failed a filter above keeps its slots here parked.
    bool rootContains(const Object* object) const;
    Node* newNode();
    void freeNode(Node* node);
    void reconsider(Object* object);
    void setSize(int size);
    void endWalk();

    DataCollection* parent_ = nullptr;
    std::string filterName_;
    int32_t filterValue_ = 0;
    int comparison_ = Equal;

    int32_t size_ = 0;
    uint32_t revision_ = 0;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    // In a sub-collection a parent member that fails the filter keeps a null
    // entry (and a parked watch) while it stays in the root, so that a value
    // going back and forth (a team change) allocates nothing once warm.
    std::unordered_map<int32_t, Node*> byId_;
    // Parent members this sub-collection listens to, by serial id.
    std::unordered_map<int32_t, std::unique_ptr<Watch>> watches_;
    // Sub-collections by comparison, name and value.
    std::map<std::string, std::unique_ptr<DataCollection>, std::less<>> filters_;
    // Slots of members that left, for the next to join; its capacity covers
    // every slot made, so a member leaving never allocates.
    std::vector<Node*> spareNodes_;
    size_t nodesMade_ = 0;
    // filterByInt's key, built in place.
    std::string keyScratch_;
    int walks_ = 0;
    int leftDuringWalk_ = 0;
};

// The process-wide collection of objects; made on first use, never destroyed.
DataCollection& globalObjectCollection();
// The object of that serial id in the global collection, or null.
Object* findObjectById(int32_t id);

}  // namespace keld
