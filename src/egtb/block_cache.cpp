// One cache of 8192-byte table blocks shared by all search threads: 32 locked
// buckets per table side, a least-recently-used list and a free list.
#include <cstdlib>
#include <cstring>

#include "egtb/egtb.h"
#include "platform/files.h"
#include "search/search.h"

// Zero means there is no cache to reset.
uint32_t cache_slot_count = 0;
// Guards the recency list and the free list. Where a bucket lock is needed too, the bucket lock is
// taken first; the opposite order could deadlock.
int32_t lru_lock = 0;
uint64_t cache_block_reads = 0;

namespace {

// The caller's buffer, split into data areas; it is not freed here.
uint8_t* cache_area = nullptr;
// Slot records live apart from the buffer: with 64-bit links they outgrow the
// 32 bytes per slot that the buffer's size allows beside each data area.
CacheSlot* cache_slots = nullptr;
// The head is the most recently used slot and the tail is the next to be evicted.
CacheSlot* lru_head = nullptr;
CacheSlot* lru_tail = nullptr;
// Free slots are chained through lru_next alone; their lru_prev is not used.
CacheSlot* free_slots = nullptr;

// The caller holds lru_lock. The slot must be on the list: with both links null it is taken for
// the only member, and head and tail are emptied.
void UnlinkLru(CacheSlot* slot) {
  if (slot->lru_prev)
    slot->lru_prev->lru_next = slot->lru_next;
  else
    lru_head = slot->lru_next;
  if (slot->lru_next)
    slot->lru_next->lru_prev = slot->lru_prev;
  else
    lru_tail = slot->lru_prev;
  slot->lru_next = slot->lru_prev = nullptr;
}

void PushLruHead(CacheSlot* slot) {
  slot->lru_prev = nullptr;
  slot->lru_next = lru_head;
  if (lru_head) lru_head->lru_prev = slot;
  lru_head = slot;
  if (!lru_tail) lru_tail = slot;
}

// The caller holds the bucket's lock. Chains keep no tail, so only the head needs a special case.
void UnlinkBucket(CacheBucket* bucket, CacheSlot* slot) {
  if (slot->bucket_prev)
    slot->bucket_prev->bucket_next = slot->bucket_next;
  else
    bucket->chain_head = slot->bucket_next;
  if (slot->bucket_next) slot->bucket_next->bucket_prev = slot->bucket_prev;
  slot->bucket_next = slot->bucket_prev = nullptr;
}

void PushBucketHead(CacheBucket* bucket, CacheSlot* slot) {
  slot->bucket_prev = nullptr;
  slot->bucket_next = bucket->chain_head;
  if (bucket->chain_head) bucket->chain_head->bucket_prev = slot;
  bucket->chain_head = slot;
}

int SignedByte(const CacheSlot* slot, int offset) { return static_cast<int8_t>(slot->slot_data[offset]); }

// A slot to load into: a free one, or the least recently used taken out of its
// bucket. None when every slot is being loaded by other threads.
CacheSlot* TakeSlot() {
  // The tail can be seen only under lru_lock, yet its bucket's lock has to come first. So the
  // victim is noted, the lock is dropped, both are taken in the right order, and the choice is
  // checked again.
  TakeSpinLock(&lru_lock);
  while (true) {
    if (free_slots) {
      CacheSlot* slot = free_slots;
      free_slots = slot->lru_next;
      slot->lru_next = nullptr;
      ReleaseSpinLock(&lru_lock);
      return slot;
    }
    CacheSlot* victim = lru_tail;
    if (!victim) {
      ReleaseSpinLock(&lru_lock);
      return nullptr;
    }
    // Copied while the lock is held, since another thread may evict and refill the slot once it is
    // released.
    int table = victim->slot_table, side = victim->slot_side, bucket_number = victim->slot_block & 31;
    ReleaseSpinLock(&lru_lock);
    CacheBucket* bucket = &table_descriptors[table].cache_buckets[side][bucket_number];
    TakeSpinLock(&bucket->bucket_lock);
    TakeSpinLock(&lru_lock);
    // If the slot was used, evicted or moved to another bucket meanwhile, the loop starts over. A
    // different block in the same bucket is acceptable, because only the bucket matters for
    // unlinking.
    if (lru_tail == victim && victim->slot_table == table && victim->slot_side == side &&
        (victim->slot_block & 31) == bucket_number) {
      UnlinkLru(victim);
      ReleaseSpinLock(&lru_lock);
      UnlinkBucket(bucket, victim);
      ReleaseSpinLock(&bucket->bucket_lock);
      // The slot is now on no list, so no other thread can find it until the caller links it
      // again.
      return victim;
    }
    ReleaseSpinLock(&bucket->bucket_lock);
  }
}

// Bytes the chunk's file holds from the block's start on (the last block may be short).
uint64_t PlainBlockBytes(const TableDescriptor& descriptor, int side, int chunk, int block_in_chunk) {
  int entry_bytes = (descriptor.table_flags & wide_entries) ? 2 : 1;
  uint64_t entries = descriptor.entry_count[side];
  if (descriptor.table_flags & split_files) {
    // A split table is cut into files of 2^31 bytes: 2^31 entries of one byte, or 2^30 of two.
    uint64_t chunk_entries = (1ull << 31) / entry_bytes;
    uint64_t before = static_cast<uint64_t>(chunk) * chunk_entries;
    entries = entries > before ? entries - before : 0;
    if (entries > chunk_entries) entries = chunk_entries;
  }
  uint64_t file_bytes = entries * entry_bytes, start = static_cast<uint64_t>(block_in_chunk) * tb_block_size;
  if (start >= file_bytes) return 0;
  // With 8192-byte blocks, a file of 20000 bytes has 3616 bytes left at block 2 and none at block
  // 3.
  return file_bytes - start < static_cast<uint64_t>(tb_block_size) ? file_bytes - start : tb_block_size;
}

// Reads the block into the slot's data area; 0 on success. Called with the side's file lock held; releases it.
int LoadBlock(TableDescriptor& descriptor, int side, int chunk, int block_in_chunk, uint8_t* data) {
  int32_t* file_lock = &descriptor.file_lock[side];
  // A reference, so a file opened here stays open in the descriptor for later loads.
  FILE*& handle = descriptor.file_handle[side][chunk];
  if (!handle) {
    const char* path = descriptor.file_path[side][chunk];
    if (!path) {
      ReleaseSpinLock(file_lock);
      return -1;
    }
    handle = fopen(path, "rb");
    if (!handle) {
      // Perhaps too many files are open: close them all and try once more.
      ReleaseSpinLock(file_lock);
      CloseTableFiles();
      TakeSpinLock(file_lock);
      // The lock was released for a moment, so another thread may have opened the file or dropped
      // its name; both are looked at afresh.
      path = descriptor.file_path[side][chunk];
      if (!handle && path) handle = fopen(path, "rb");
      if (!handle) {
        ReleaseSpinLock(file_lock);
        return -1;
      }
    }
  }
  TableDecoder* decoder = descriptor.table_decoder[side][chunk];
  if (decoder) {
    TakeSpinLock(&pool_lock);
    int entry = 0;
    while (entry < decode_pool_size && !decode_pool[entry]) entry++;
    DecodeWorkspace* workspace = entry < decode_pool_size ? decode_pool[entry] : nullptr;
    // The emptied entry marks the workspace as borrowed. Its index is kept so that it goes back to
    // the same place.
    if (workspace) decode_pool[entry] = nullptr;
    ReleaseSpinLock(&pool_lock);
    if (!workspace) {
      ReleaseSpinLock(file_lock);
      return -1;
    }
    int result = ResetDecodeWorkspace(workspace, data);
    if (result == 0) result = FetchCompressedBlock(workspace, decoder, handle, block_in_chunk);
    // The file position is shared, so the fetch needs the lock; decoding works in the borrowed
    // workspace, and other threads can read the file meanwhile.
    ReleaseSpinLock(file_lock);
    if (result == 0) result = DecodeBlock(workspace, decoder, workspace->plain_length);
    TakeSpinLock(&pool_lock);
    decode_pool[entry] = workspace;
    ReleaseSpinLock(&pool_lock);
    return result;
  }
  uint64_t expected = PlainBlockBytes(descriptor, side, chunk, block_in_chunk);
  int result = -1;
  // A block beyond the end of the table has nothing expected and fails without a read.
  if (expected > 0 && SeekFilePosition(handle, static_cast<uint64_t>(block_in_chunk) * tb_block_size) == 0) {
    size_t read = fread(data, 1, tb_block_size, handle);
    // A file shorter than its entries would hand out another block's bytes.
    if (read >= expected) result = 0;
  }
  ReleaseSpinLock(file_lock);
  return result;
}

}  // namespace

// Installs the buffer and rebuilds the cache, or turns the cache off and returns 0 when the buffer
// is null or under 32 bytes. It takes none of the cache locks, so no thread may be probing during
// the call.
int SetCacheMemory(void* buffer, size_t bytes) {
  CloseTableFiles();
  lru_head = nullptr;
  if (bytes < 32 || !buffer) {
    cache_slot_count = 0;
    return 0;
  }
  cache_area = static_cast<uint8_t*>(buffer);
  cache_slot_count = static_cast<uint32_t>(bytes / cache_slot_bytes);
  free(cache_slots);
  cache_slots = static_cast<CacheSlot*>(AllocOrDie((cache_slot_count + 1) * sizeof(CacheSlot)));
  ResetCache();
  return 1;
}

// Forgets every cached block and puts all slots on the free list. Like SetCacheMemory it must not
// run alongside probes, since it rewrites slots, chains and bucket locks directly.
void ResetCache() {
  if (cache_slot_count == 0) return;
  CloseTableFiles();
  CacheSlot* slots = cache_slots;
  uint8_t* data = cache_area;
  for (uint32_t k = 0; k < cache_slot_count; k++) {
    slots[k] = CacheSlot{};
    slots[k].slot_data = data + static_cast<size_t>(k) * cache_data_bytes;
    slots[k].lru_next = k + 1 < cache_slot_count ? &slots[k + 1] : nullptr;
  }
  // Tables are numbered from 1, and those without buckets are skipped.
  for (int table = 1; table <= table_count; table++)
    for (int side = 0; side < 2; side++)
      if (table_descriptors[table].cache_buckets[side])
        memset(table_descriptors[table].cache_buckets[side], 0, cache_bucket_count * sizeof(CacheBucket));
  lru_head = lru_tail = nullptr;
  free_slots = cache_slot_count ? &slots[0] : nullptr;
}

// Returns the entry's signed byte, or entry_not_available when no slot is free or the block cannot
// be loaded. A hit moves the slot to the front of both lists; a miss loads the block with no
// bucket lock held, so other probes of that bucket go on.
int ReadCachedEntry(int table, int side, int block, int offset) {
  TableDescriptor& descriptor = table_descriptors[table];
  CacheBucket* bucket = &descriptor.cache_buckets[side][block & 31];
  TakeSpinLock(&bucket->bucket_lock);
  for (CacheSlot* slot = bucket->chain_head; slot; slot = slot->bucket_next) {
    // The buckets belong to one table and side, so the block number alone identifies a slot.
    if (slot->slot_block != block) continue;
    TakeSpinLock(&lru_lock);
    if (slot != lru_head) {
      UnlinkLru(slot);
      PushLruHead(slot);
    }
    ReleaseSpinLock(&lru_lock);
    if (slot != bucket->chain_head) {
      UnlinkBucket(bucket, slot);
      PushBucketHead(bucket, slot);
    }
    // Read before the bucket is unlocked, because the slot can be evicted and refilled right
    // after.
    int value = SignedByte(slot, offset);
    ReleaseSpinLock(&bucket->bucket_lock);
    return value;
  }
  ReleaseSpinLock(&bucket->bucket_lock);

  // Two threads that miss the same block may both load it; each links its own copy, and later
  // lookups stop at the first.
  CacheSlot* slot = TakeSlot();
  if (!slot) return entry_not_available;
  slot->slot_table = table;
  slot->slot_side = side;
  slot->slot_block = block;
  bool split = descriptor.table_flags & split_files;
  // A split file holds 2^31 / 8192 = 262144 blocks, hence 18 bits: block 262150 is block 6 of
  // chunk 1.
  int chunk = split ? block >> 18 : 0;
  int block_in_chunk = split ? block & 262143 : block;
  int result = -1;
  if (chunk < max_chunks) {
    // LoadBlock releases this lock on each of its paths.
    TakeSpinLock(&descriptor.file_lock[side]);
    result = LoadBlock(descriptor, side, chunk, block_in_chunk, slot->slot_data);
  }
  if (result != 0) {
    // The chunk counts as missing from now on; its name goes under the file lock that guards its use.
    if (chunk < max_chunks) {
      TakeSpinLock(&descriptor.file_lock[side]);
      free(descriptor.file_path[side][chunk]);
      descriptor.file_path[side][chunk] = nullptr;
      ReleaseSpinLock(&descriptor.file_lock[side]);
    }
    TakeSpinLock(&lru_lock);
    // The slot was never linked into a bucket, so returning it to the free list is enough.
    slot->lru_next = free_slots;
    free_slots = slot;
    ReleaseSpinLock(&lru_lock);
    return entry_not_available;
  }
  __atomic_add_fetch(&cache_block_reads, 1, __ATOMIC_RELAXED);
  TakeSpinLock(&bucket->bucket_lock);
  TakeSpinLock(&lru_lock);
  // The slot becomes visible only now, with its data complete and both locks held.
  PushLruHead(slot);
  PushBucketHead(bucket, slot);
  int value = SignedByte(slot, offset);
  ReleaseSpinLock(&bucket->bucket_lock);
  ReleaseSpinLock(&lru_lock);
  return value;
}
