#include "qelt/qelt_hashtable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <iterator>
#include <string_view>

#include "qelt/qelt_string.h"
#include "qelt/qelt_thread.h"

namespace zpsdk {
namespace hashtable {

// Values and entries are list nodes, so that they can be made before the lock is taken and released
// after it is dropped, and moving one in between can't fail.
struct Value {
    const void* data = nullptr;
    std::uint64_t size = 0;
    HostBytes copy;
    std::atomic<bool> handedOut{false};  // set by readers, side by side
};
using Values = HostList<Value>;

struct Entry {
    std::uint32_t hash = 0;
    const char* key = nullptr;
    HostText keyCopy;
    Values values;
    Entry* nextInBucket = nullptr;
    HostList<Entry>::iterator position;
};
using Entries = HostList<Entry>;

}  // namespace hashtable

struct HashTable {
    static constexpr std::uint32_t kMagic = 0x12abcdef;

    [[nodiscard]] bool has(std::uint32_t flag) const { return (flags & flag) != 0; }

    std::uint32_t magic = kMagic;
    RwLockPtr lock;
    std::uint32_t flags = 0;
    ValueRelease release = nullptr;
    hashtable::Entries entries;  // in the order of insertion
    hashtable::Values retired;
    HostVector<hashtable::Entry*> buckets;  // none, or a power of two
    std::size_t occupiedBuckets = 0;
    std::size_t collisions = 0;  // since the buckets last grew
};

namespace {

using namespace hashtable;

constexpr LogSource kSource{"qelt_hashtable", Package::containers};
constexpr ResultCode kNotFound = softCode(Package::containers, Reason::notFound);
constexpr std::size_t kMinBuckets = 16;

void requireTableAndKey(const HashTable* table, const char* key) {
    require(key != nullptr && *key != '\0', containers::kInvalidArgument);
    requireHandle(table, Package::containers);
}

std::uint32_t hashOf(const HashTable& table, std::string_view key) {
    std::uint32_t hash = 5381;
    for (const char c : key) {
        hash = hash * 33 +
               static_cast<std::uint8_t>(table.has(kHashCaseSensitive) ? c : toUpperAscii(c));
    }
    return hash;
}

Entry*& bucketOf(HashTable& table, std::uint32_t hash) {
    return table.buckets[hash & (table.buckets.size() - 1)];
}

Entry* find(HashTable& table, const char* key) {
    const std::uint32_t hash = hashOf(table, key);
    const bool fold = !table.has(kHashCaseSensitive);
    Entry* entry = table.buckets.empty() ? nullptr : bucketOf(table, hash);
    while (entry != nullptr && !(entry->hash == hash && qelt_string_equal(entry->key, key, fold))) {
        entry = entry->nextInBucket;
    }
    return entry;
}

void link(HashTable& table, Entry& entry) {
    Entry*& head = bucketOf(table, entry.hash);
    table.occupiedBuckets += head == nullptr ? 1 : 0;
    entry.nextInBucket = std::exchange(head, &entry);
}

void unlink(HashTable& table, const Entry& entry) {
    Entry*& head = bucketOf(table, entry.hash);
    Entry** next = &head;
    while (*next != &entry) {
        next = &(*next)->nextInBucket;
    }
    *next = entry.nextInBucket;
    table.occupiedBuckets -= head == nullptr ? 1 : 0;
}

void makeRoomFor(HashTable& table, std::uint32_t hash) {
    const bool collides = !table.buckets.empty() && bucketOf(table, hash) != nullptr;
    const std::size_t collisions = table.collisions + (collides ? 1 : 0);
    const std::size_t load = (collisions + table.occupiedBuckets) * 4 / 3;
    if (load < table.buckets.size()) {
        table.collisions = collisions;
        return;
    }
    table.buckets = HostVector<Entry*>(std::max(kMinBuckets, std::bit_ceil(load + 1)));
    table.occupiedBuckets = 0;
    table.collisions = 0;
    for (Entry& entry : table.entries) {
        link(table, entry);
    }
}

Values makeValue(const void* data, std::uint64_t size, bool copy) {
    Values one(1);
    Value& value = one.front();
    value.data = data;
    value.size = size;
    if (copy && data != nullptr) {
        value.copy = copyBytes({static_cast<const std::uint8_t*>(data), size});
        value.data = value.copy.data();
    }
    return one;
}

void addEntry(HashTable& table, const char* key, Values& value) {
    Entries one(1);
    Entry& entry = one.front();
    entry.hash = hashOf(table, key);
    entry.key = key;
    entry.position = one.begin();
    if (!table.has(kHashBorrowKeys)) {
        entry.keyCopy = requireMemory(qelt_string_dup(key));
        entry.key = entry.keyCopy.get();
    }
    makeRoomFor(table, entry.hash);
    entry.values.swap(value);
    link(table, entry);
    table.entries.splice(table.entries.end(), one);
}

// Returns the value that is now to be released, if any.
Values store(HashTable& table, const char* key, Values value) {
    const WriteGuard guard(table.lock.get());
    Values replaced;
    Entry* entry = find(table, key);
    if (entry == nullptr) {
        addEntry(table, key, value);
    } else if (table.has(kHashRefuseDuplicates)) {
        throw Failure{kSource.error(Reason::duplicateKey)};
    } else if (table.has(kHashSeveralValues)) {
        entry->values.splice(entry->values.end(), value);
    } else {
        const bool retire = table.has(kContainerLocked) && !table.has(kHashNeverRetire) &&
                            entry->values.front().handedOut;
        Values& destination = retire ? table.retired : replaced;
        destination.splice(destination.end(), entry->values);
        entry->values.swap(value);
    }
    return replaced;
}

void release(const HashTable& table, const Values& values) {
    for (const Value& value : values) {
        if (table.release != nullptr && value.data != nullptr) {
            table.release(value.data, value.size);
        }
    }
}

}  // namespace

ResultCode qelt_hashtable_create(HashTable** out, std::uint32_t flags, ValueRelease release) {
    return containers::create(kSource, out, [&](HashTable& table) {
        table.flags = flags;
        table.release = release;
        if (table.has(kContainerLocked)) {
            containers::requireLock(qelt_rwlock_create(OutPtr(table.lock)));
        }
    });
}

ResultCode qelt_hashtable_delete(HashTable* table) {
    return containers::destroy(kSource, table, Reason::wrongHandle, qelt_hashtable_clear);
}

ResultCode qelt_hashtable_clear(HashTable* table) {
    return catchingFailures(kSource, [&] {
        requireHandle(table, Package::containers);
        Values retired;
        Entries entries;
        {
            const WriteGuard guard(table->lock.get());
            retired.swap(table->retired);
            entries.swap(table->entries);
            std::ranges::fill(table->buckets, nullptr);
            table->occupiedBuckets = 0;
        }
        release(*table, retired);
        for (const Entry& entry : entries) {
            release(*table, entry.values);
        }
    });
}

ResultCode qelt_hashtable_insert(HashTable* table, const char* key, const void* data,
                                 std::uint64_t size, bool copy) {
    return catchingFailures(kSource, [&] {
        require((data == nullptr) == (size == 0), containers::kInvalidArgument);
        requireTableAndKey(table, key);
        release(*table, store(*table, key, makeValue(data, size, copy)));
    });
}

ResultCode qelt_hashtable_remove(HashTable* table, const char* key) {
    return catchingFailures(kSource, [&] {
        requireTableAndKey(table, key);
        Entries removed;
        {
            const WriteGuard guard(table->lock.get());
            const Entry* entry = find(*table, key);
            if (entry == nullptr) {
                return kNotFound;
            }
            unlink(*table, *entry);
            removed.splice(removed.end(), table->entries, entry->position);
        }
        release(*table, removed.front().values);
        return kOk;
    });
}

ResultCode qelt_hashtable_lookup(HashTable* table, const char* key, std::uint32_t index,
                                 const void** outData, std::uint64_t* outSize) {
    return catchingFailures(kSource, [&] {
        if (table == nullptr && qelt_string_length(key) > 0) {
            return kNotFound;
        }
        requireTableAndKey(table, key);
        const ReadGuard guard(table->lock.get());
        Entry* entry = find(*table, key);
        if (entry == nullptr || index >= entry->values.size()) {
            return kNotFound;
        }
        Value& value = *std::next(entry->values.begin(), index);
        value.handedOut = true;
        setOptional(outData, value.data);
        setOptional(outSize, value.size);
        return kOk;
    });
}

}  // namespace zpsdk
