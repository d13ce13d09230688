// The counting allocator. Normally it replaces the allocation functions in the executable and
// forwards them to the C library's own; under AddressSanitizer, whose allocator must stay in charge,
// it counts through the sanitizer's allocation hook instead.
#include "korrin_test/alloc_counter.hpp"

#include <link.h>
#include <malloc.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Counts heap allocations, sorts them by the code that asked, and adds up requested bytes and
// bytes still held. In the replacing build each allocation function passes its return address to
// Count, which maps it to a loaded object through OwnerOf and walks the stack only when that
// caller is a runtime library. In the hook build OnAllocate feeds the same Count, which then
// always walks. The totals are process-wide relaxed atomics that Allocations copies out, and
// AllocationWindow subtracts two such copies. Code reached from Count may itself allocate, so a
// thread-local flag stops it from counting itself.
#define KORRIN_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KORRIN_UNDER_ASAN)
#define KORRIN_COUNT_BY_HOOK 1
// From the sanitizer runtime (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
#endif

namespace korrin_test {
namespace {

// The first three values index gCount, and Allocations reads the slots in this order. Runtime has
// no slot: it only means that the search must go on to the caller.
enum class Owner : uint8_t { Ours, Driver, Other, Runtime };

std::atomic<long> gCount[3];
std::atomic<long> gBytes{0};
std::atomic<long> gHeapBytes{0};  // block sizes allocated less those freed, every thread
// Set while this thread classifies an allocation; what the classifying itself allocates is the
// counter's own and not counted.
thread_local bool tClassifying = false;

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Classifies by file name, and the order of the tests matters: runtime names must match at the
// start, driver names may stand anywhere. So "/usr/lib/libstdc++.so.6" is cut to "libstdc++.so.6"
// and is Runtime, while "swrast_dri.so" is Driver through "_dri". The dot in "libc.so" keeps it
// from matching libraries such as "libcurl.so".
Owner OwnerOfObject(const char* path) {
  if (path == nullptr || path[0] == '\0') return Owner::Ours;  // the executable
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (StartsWith(name, "libkorrin")) return Owner::Ours;
  for (const char* runtime : {"libstdc++", "libc.so", "libgcc_s", "libm.so", "libmvec", "ld-linux", "libpthread",
                              "libdl.", "libasan", "libubsan"})
    if (StartsWith(name, runtime)) return Owner::Runtime;
  for (const char* driver : {"libGL", "libEGL", "libgbm", "libglapi", "gallium", "LLVM", "libdrm", "_dri", "dri.so",
                             "libX", "libxcb", "libxshmfence", "libwayland", "libvulkan", "libexpat", "libelf",
                             "libz.", "libzstd", "libsensors", "libffi", "libedit", "libtinfo", "libbsd", "libmd.",
                             "libOSMesa"})
    if (std::strstr(name, driver) != nullptr) return Owner::Driver;
  return Owner::Other;
}

// Address ranges of loaded objects already classified. Readers scan without a lock; a writer fills
// an entry before publishing the new count. dl_iterate_phdr runs outside the lock: a thread inside
// dlopen holds the loader's lock and may allocate.
struct Range {
  // Half-open: lo belongs to the object, hi does not.
  uintptr_t lo, hi;
  Owner owner;
};
constexpr int kMaxRanges = 512;
Range gRanges[kMaxRanges];
std::atomic<int> gRangeCount{0};
std::atomic_flag gRangeLock = ATOMIC_FLAG_INIT;

// The acquire load pairs with the release store in OwnerOf, so entries below n are completely
// written. They are never changed or removed afterwards, which is why no lock is needed here.
bool Cached(uintptr_t addr, Owner& owner) {
  const int n = gRangeCount.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i)
    if (addr >= gRanges[i].lo && addr < gRanges[i].hi) {
      owner = gRanges[i].owner;
      return true;
    }
  return false;
}

struct Search {
  uintptr_t addr;
  Range found;
  bool ok;
};

// Callback of dl_iterate_phdr: 0 moves on to the next object, 1 ends the search. The address must
// lie in a loaded segment, but the range kept spans from the lowest segment to the highest.
// Segments at 0x1000-0x2000 and 0x3000-0x4000 give 0x1000-0x4000, so one cache entry serves the
// whole object.
int FindObject(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<Search*>(data);
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  bool inside = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t a = info->dlpi_addr + ph.p_vaddr, b = a + ph.p_memsz;
    lo = a < lo ? a : lo;
    hi = b > hi ? b : hi;
    inside = inside || (s->addr >= a && s->addr < b);
  }
  if (!inside) return 0;
  s->found = {lo, hi, OwnerOfObject(info->dlpi_name)};
  s->ok = true;
  return 1;
}

// Tries the cache first and asks the loader only on a miss. Once the table is full the answer is
// still right, but objects without an entry are searched for each time.
Owner OwnerOf(uintptr_t addr) {
  Owner owner;
  if (Cached(addr, owner)) return owner;
  Search s{addr, {}, false};
  dl_iterate_phdr(&FindObject, &s);
  // Returned without being cached, so an object loaded at this address later can still be found.
  if (!s.ok) return Owner::Other;  // generated code or an unloaded object
  // Spinning is short because the holder only scans and fills the table; it neither allocates nor
  // calls the loader.
  while (gRangeLock.test_and_set(std::memory_order_acquire)) {
  }
  // Another thread may have added the same object between the search and taking the lock; looking
  // again avoids a duplicate entry.
  if (!Cached(addr, owner)) {
    const int n = gRangeCount.load(std::memory_order_relaxed);
    if (n < kMaxRanges) {
      gRanges[n] = s.found;
      // The entry has to be complete before the count makes it visible to readers that hold no
      // lock.
      gRangeCount.store(n + 1, std::memory_order_release);
    }
  }
  gRangeLock.clear(std::memory_order_release);
  return s.found.owner;
}

// Walks out of the allocator: past the counter's own frames, then past the runtime's, to the first
// frame of the code that asked.
struct Walk {
  bool inRuntime = false;
  int frames = 0;
  Owner owner = Owner::Other;
};

// Called once per frame, innermost first. _URC_NO_REASON continues the walk, any other code ends
// it. For a string growing in libstdc++ the frames run Ours (the counter), Runtime (libstdc++),
// Ours (the caller), and the third is the answer. Without inRuntime the walk would stop at the
// counter's own frame.
_Unwind_Reason_Code WalkFrame(_Unwind_Context* context, void* data) {
  auto* w = static_cast<Walk*>(data);
  // Bounds the cost of deep stacks; a walk cut off here leaves the owner at Other.
  if (++w->frames > 64) return _URC_END_OF_STACK;
  const uintptr_t ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_END_OF_STACK;
  // A return address points past the call, which may already be outside the calling code when the
  // call is its last instruction. One byte back is inside the call.
  const Owner o = OwnerOf(ip - 1);
  if (!w->inRuntime) {
    w->inRuntime = o == Owner::Runtime;
    return _URC_NO_REASON;
  }
  if (o == Owner::Runtime) return _URC_NO_REASON;
  w->owner = o;
  return _URC_END_OF_STACK;
}

Owner OwnerByWalk() {
  Walk w;
  _Unwind_Backtrace(&WalkFrame, &w);
  return w.owner;
}

#if !KORRIN_COUNT_BY_HOOK
// What a block adds to the heap while it lives.
void* Held(void* p) {
  // Uses the block's usable size, not the requested one, because that is the figure Released can
  // read again at free time. Additions and subtractions then cancel exactly.
  if (p != nullptr) gHeapBytes.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void Released(void* p) {
  if (p != nullptr) gHeapBytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
#endif

// Adds one allocation and its requested bytes to the totals. The nested calls that return early
// here still pass through Held and Released, so gHeapBytes stays balanced for them too.
void Count(size_t bytes, [[maybe_unused]] const void* caller) {
  if (tClassifying) return;
  tClassifying = true;
#if KORRIN_COUNT_BY_HOOK
  Owner o = OwnerByWalk();
#else
  Owner o = OwnerOf(reinterpret_cast<uintptr_t>(caller) - 1);
  // The walk is much dearer than one lookup, so it runs only when the direct caller is a runtime
  // library, as with strdup or a growing stream.
  if (o == Owner::Runtime) o = OwnerByWalk();
#endif
  // Keeps the index within the three slots of gCount.
  if (o == Owner::Runtime) o = Owner::Other;
  gCount[static_cast<int>(o)].fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(static_cast<long>(bytes), std::memory_order_relaxed);
  tClassifying = false;
}

#if KORRIN_COUNT_BY_HOOK
void OnAllocate(const volatile void*, size_t size) {
  // Done before Count so that it also covers allocations made while classifying, whose frees
  // OnFree will subtract.
  gHeapBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  Count(size, nullptr);
}
void OnFree(const volatile void* p) {
  gHeapBytes.fetch_sub(static_cast<long>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}
// Priority 101 is the earliest open to programs, so the hooks are in place before ordinary static
// constructors allocate.
[[gnu::constructor(101)]] void InstallHooks() { __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree); }
#endif

}  // namespace

// The five loads are separate, so other threads may allocate between them. A thread's own earlier
// allocations are always included.
AllocationCounts Allocations() {
  return {gCount[0].load(std::memory_order_relaxed), gCount[1].load(std::memory_order_relaxed),
          gCount[2].load(std::memory_order_relaxed), gBytes.load(std::memory_order_relaxed),
          gHeapBytes.load(std::memory_order_relaxed)};
}

long AllocationCount() { return Allocations().total(); }

// Makes 14 allocations: seven through operator new and seven through the C functions, with realloc
// counted apart from the malloc it grows. A new replacement needs its own line here, or the
// positive control will not cover it.
int MakeProbeAllocations() {
  // Through volatile pointers so that no allocation can be proven unused and left out.
  void* (*volatile plain)(std::size_t) = &::operator new;
  void* (*volatile array)(std::size_t) = &::operator new[];
  void* (*volatile aligned)(std::size_t, std::align_val_t) = &::operator new;
  void* (*volatile alignedArray)(std::size_t, std::align_val_t) = &::operator new[];
  void* (*volatile nothrow)(std::size_t, const std::nothrow_t&) noexcept = &::operator new;
  void* (*volatile nothrowArray)(std::size_t, const std::nothrow_t&) noexcept = &::operator new[];
  void* (*volatile alignedNothrow)(std::size_t, std::align_val_t, const std::nothrow_t&) noexcept = &::operator new;
  void* (*volatile cMalloc)(std::size_t) = &std::malloc;
  void* (*volatile cCalloc)(std::size_t, std::size_t) = &std::calloc;
  void* (*volatile cRealloc)(void*, std::size_t) = &std::realloc;
  int (*volatile cPosixMemalign)(void**, std::size_t, std::size_t) = &::posix_memalign;
  void* (*volatile cAlignedAlloc)(std::size_t, std::size_t) = &std::aligned_alloc;
  void* (*volatile cMemalign)(std::size_t, std::size_t) = &::memalign;
  void* (*volatile cValloc)(std::size_t) = &::valloc;

  constexpr std::align_val_t kAlign{64};
  int made = 0;
  ::operator delete(plain(24)), ++made;
  ::operator delete[](array(24)), ++made;
  ::operator delete(aligned(24, kAlign), kAlign), ++made;
  ::operator delete[](alignedArray(24, kAlign), kAlign), ++made;
  ::operator delete(nothrow(24, std::nothrow)), ++made;
  ::operator delete[](nothrowArray(24, std::nothrow)), ++made;
  ::operator delete(alignedNothrow(24, kAlign, std::nothrow), kAlign), ++made;
  void* p = cMalloc(24);
  ++made;
  p = cRealloc(p, 4096);
  ++made;
  std::free(p);
  std::free(cCalloc(3, 8)), ++made;
  void* q = nullptr;
  // Counted only on success; on failure q stays null and freeing it does nothing.
  if (cPosixMemalign(&q, 64, 24) == 0) ++made;
  std::free(q);
  std::free(cAlignedAlloc(64, 64)), ++made;
  std::free(cMemalign(64, 24)), ++made;
  std::free(cValloc(24)), ++made;
  return made;
}

// The second snapshot closes the probe and opens the window, so no allocation falls between the
// two.
AllocationWindow::AllocationWindow() {
  const AllocationCounts before = Allocations();
  made_ = MakeProbeAllocations();
  start_ = Allocations();
  probe_ = start_ - before;
}

}  // namespace korrin_test

#if !KORRIN_COUNT_BY_HOOK
// The replacements. Each counts once and takes the memory from the C library's allocator; free()
// and every operator delete hand it back there, noting what the heap no longer holds.
extern "C" {
// The C library's own entry points. Calling malloc or free from the replacements would lead
// straight back into them.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);

// A macro, because the builtin gives the return address of the function it is expanded in. That is
// also why the replacements are noinline: inlined, they would report their caller's caller.
#define KORRIN_CALLER __builtin_return_address(0)

[[gnu::noinline]] void* malloc(size_t n) {
  korrin_test::Count(n, KORRIN_CALLER);
  return korrin_test::Held(__libc_malloc(n));
}
[[gnu::noinline]] void* calloc(size_t n, size_t size) {
  korrin_test::Count(n * size, KORRIN_CALLER);
  return korrin_test::Held(__libc_calloc(n, size));
}
// Three outcomes for gHeapBytes: success swaps the old size for the new, realloc(p, 0) only
// subtracts, and a failed call changes nothing because the old block still lives.
[[gnu::noinline]] void* realloc(void* p, size_t n) {
  if (n != 0 || p == nullptr) korrin_test::Count(n, KORRIN_CALLER);  // realloc(p, 0) frees
  // Read first, since p may no longer be valid after the call.
  const long before = p != nullptr ? static_cast<long>(malloc_usable_size(p)) : 0;
  void* q = __libc_realloc(p, n);
  if (q != nullptr || n == 0) {  // moved, grown or freed: the old block is gone
    korrin_test::gHeapBytes.fetch_sub(before, std::memory_order_relaxed);
    korrin_test::Held(q);
  }
  return q;
}
[[gnu::noinline]] void free(void* p) {
  // The size must be read while the block is still allocated.
  korrin_test::Released(p);
  __libc_free(p);
}
[[gnu::noinline]] int posix_memalign(void** out, size_t align, size_t n) {
  // Rejected before counting. 64 passes (64 & 63 is 0); 24 fails (24 & 23 is 16).
  if (align == 0 || (align & (align - 1)) != 0 || align % sizeof(void*) != 0) return EINVAL;
  korrin_test::Count(n, KORRIN_CALLER);
  void* p = korrin_test::Held(__libc_memalign(align, n));
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
[[gnu::noinline]] void* aligned_alloc(size_t align, size_t n) {
  korrin_test::Count(n, KORRIN_CALLER);
  return korrin_test::Held(__libc_memalign(align, n));
}
[[gnu::noinline]] void* memalign(size_t align, size_t n) {
  korrin_test::Count(n, KORRIN_CALLER);
  return korrin_test::Held(__libc_memalign(align, n));
}
[[gnu::noinline]] void* valloc(size_t n) {
  korrin_test::Count(n, KORRIN_CALLER);
  return korrin_test::Held(__libc_valloc(n));
}
[[gnu::noinline]] void* pvalloc(size_t n) {
  korrin_test::Count(n, KORRIN_CALLER);
  return korrin_test::Held(__libc_pvalloc(n));
}
}  // extern "C"

namespace {
// Shared by the operator new forms, which pass their own caller in. It counts once, outside the
// loop, so retries add nothing.
void* NewOrHandle(std::size_t n, std::size_t align, const void* caller) {
  korrin_test::Count(n, caller);
  // Even an empty request must yield a distinct non-null pointer.
  if (n == 0) n = 1;
  for (;;) {
    // Calls the C library directly, since going through malloc would count twice. An align of 0 or
    // up to the default takes the plain path; 64 goes to memalign.
    void* p = align > alignof(std::max_align_t) ? __libc_memalign(align, n) : __libc_malloc(n);
    if (p != nullptr) return korrin_test::Held(p);
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler must free memory, install another handler or leave by throwing or terminating;
    // otherwise the loop repeats.
    handler();
  }
}
// The new handler still gets its chance; only the final exception becomes null.
void* NewNothrow(std::size_t n, std::size_t align, const void* caller) noexcept {
  try {
    return NewOrHandle(n, align, caller);
  } catch (...) {
    return nullptr;
  }
}
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t n) { return NewOrHandle(n, 0, KORRIN_CALLER); }
[[gnu::noinline]] void* operator new[](std::size_t n) { return NewOrHandle(n, 0, KORRIN_CALLER); }
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a) {
  return NewOrHandle(n, static_cast<std::size_t>(a), KORRIN_CALLER);
}
[[gnu::noinline]] void* operator new[](std::size_t n, std::align_val_t a) {
  return NewOrHandle(n, static_cast<std::size_t>(a), KORRIN_CALLER);
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return NewNothrow(n, 0, KORRIN_CALLER);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return NewNothrow(n, 0, KORRIN_CALLER);
}
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NewNothrow(n, static_cast<std::size_t>(a), KORRIN_CALLER);
}
[[gnu::noinline]] void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NewNothrow(n, static_cast<std::size_t>(a), KORRIN_CALLER);
}
// All delete forms go through free, which updates the held bytes once and accepts aligned and
// plain blocks alike.
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
#endif
