#pragma once
// The entries of a dictionary and the type information the wire needs:
// per nesting level a key type, a value type and a value dimension count
// (level i + 1 describes the dictionaries held as values at level i). The
// typed faces (Dictionary<K, V>) add no data of their own, so a dictionary
// read from the wire and one built in code share this one layout.

#include "relay/common/Hashtable.h"
#include "relay/common/Object.h"

namespace RelayKit::Common {

class DictionaryBase : public Base {
public:
    using ToString::toString;

    class TypeInfo : public Base {
    public:
        using ToString::toString;

        // Copies `levels` entries of each array.
        TypeInfo(const nByte* keyTypes, const nByte* valueTypes, const unsigned int* valueDimensions,
                 unsigned int levels);
        TypeInfo() = default;  // no levels: absent
        TypeInfo(const TypeInfo& other);
        TypeInfo& operator=(const TypeInfo& other);
        ~TypeInfo() override;

        unsigned int getLevels() const { return levels_; }
        const nByte* getKeyTypes() const { return keyTypes_; }
        const nByte* getValueTypes() const { return valueTypes_; }
        const unsigned int* getValueDimensions() const { return valueDimensions_; }

        bool operator==(const TypeInfo& other) const;
        bool operator!=(const TypeInfo& other) const { return !(*this == other); }

        // The type text of level 0 and the levels below: "uchar, Object".
        RelayString& toString(RelayString& out, bool withTypes) const override;

    private:
        void set(const nByte* keyTypes, const nByte* valueTypes, const unsigned int* valueDimensions,
                 unsigned int levels);
        void textOfLevel(RelayString& out, unsigned int level) const;

        // Up to kInlineLevels levels live in the object itself; deeper
        // type information takes one block for the three arrays.
        static constexpr unsigned int kInlineLevels = 4;
        unsigned int inlineDimensions_[kInlineLevels] = {};
        nByte inlineKeyTypes_[kInlineLevels] = {};
        nByte inlineValueTypes_[kInlineLevels] = {};
        void* block_ = nullptr;
        nByte* keyTypes_ = nullptr;
        nByte* valueTypes_ = nullptr;
        unsigned int* valueDimensions_ = nullptr;
        unsigned int levels_ = 0;
    };

    // Without type information: holds entries but cannot be written.
    DictionaryBase();
    DictionaryBase(const nByte* keyTypes, const nByte* valueTypes, const unsigned int* valueDimensions,
                   unsigned int levels);
    explicit DictionaryBase(const TypeInfo& typeInfo);
    DictionaryBase(const DictionaryBase& other);
    // Takes the entries; the type information is copied.
    DictionaryBase(DictionaryBase&& other) noexcept;
    ~DictionaryBase() override;
    DictionaryBase& operator=(const DictionaryBase& other) { return assign(other); }

    // "(Dictionary<uchar, Object>)".
    RelayString typeToString() const override;
    // The entries, keys bare, values with type prefixes when asked.
    RelayString& toString(RelayString& out, bool withTypes) const override;
    virtual const nByte* getKeyTypes() const;
    virtual const nByte* getValueTypes() const;
    virtual const unsigned int* getValueDimensions() const;
    // The entries and a copy of the other's type information.
    virtual DictionaryBase& assign(const DictionaryBase& other);
    // Equal entries (the type information is not compared).
    virtual bool operator==(const DictionaryBase& other) const;
    // `count` dictionaries, each assigned from from[i]; release with
    // MemoryManagement::deallocateArray.
    virtual DictionaryBase* makeArray(unsigned int count, const DictionaryBase* from) const;

    bool operator!=(const DictionaryBase& other) const { return !(*this == other); }

    unsigned int getLevels() const { return typeInfo_.getLevels(); }
    // Null when the dictionary has none.
    const TypeInfo* getTypeInfo() const { return typeInfo_.getLevels() ? &typeInfo_ : nullptr; }
    void setTypeInfo(const TypeInfo& typeInfo);

    // Entries as Objects. The writer refuses a dictionary whose entries do
    // not fit its type information.
    void put(const Object& key, const Object& value) { entries_.put(key, value); }
    void put(Object&& key, Object&& value) { entries_.put(std::move(key), std::move(value)); }
    const Object* lookUp(const Object& key) const { return entries_.lookUp(key); }
    bool contains(const Object& key) const { return entries_.contains(key); }
    unsigned int getSize() const { return entries_.getSize(); }
    const RelayVector<Object>& keys() const { return entries_.keys(); }
    const Hashtable& getHashtable() const { return entries_; }
    void ensureCapacity(unsigned int entries) { entries_.ensureCapacity(entries); }

    // The name of a type code in type texts ("uchar", "Object" ...).
    static const wchar_t* typeName(nByte type);

private:
    Hashtable entries_;
    TypeInfo typeInfo_;
};

}  // namespace RelayKit::Common
