// The sort every sorted report uses: a quicksort on a fixed stack of
// ranges that leaves ranges of up to 6 entries alone, then one insertion
// pass over the whole array. Where equal entries end up follows from these
// steps, so listings depend on them; callers with other element types
// (disk lists, the companion programs) use the same template.
#pragma once
#include <utility>

namespace dv {

// Called when the range stack fills (it cannot for arrays the catalogue can
// hold, since the smaller part is always taken next).
using SortOverflowFn = void (*)(void* arg);

template <typename T, typename Cmp>
void quick_insertion_sort(T* v, int n, Cmp cmp, SortOverflowFn overflow = nullptr,
                          void* arg = nullptr) {
  if (n < 2) return;
  // Deep enough for any table size (the smaller part taken next keeps the
  // stack within log2 of the length); the standard edition's tables never
  // come near 20.
  constexpr int kStack = 64;
  struct Range {
    int lo, hi;
  } stack[kStack];
  int top = 0;
  stack[top++] = {0, n - 1};
  while (top > 0) {
    const Range r = stack[--top];
    const int L = r.lo, H = r.hi;
    if (H - L < 6) continue;
    std::swap(v[L + (H - L) / 2], v[L]);
    int i = L + 1, j = H;
    while (i <= j) {
      while (i < j && cmp(v[i], v[L]) < 0) ++i;
      while (i <= j && cmp(v[L], v[j]) < 0) --j;
      if (i >= j) break;
      std::swap(v[i], v[j]);
      ++i;
      --j;
    }
    std::swap(v[L], v[j]);
    const Range left{L, j - 1}, right{j + 1, H};
    auto push = [&](const Range& p) {
      if (p.hi - p.lo >= 1 && top < kStack) stack[top++] = p;
    };
    // The smaller part goes on top, so it is taken next.
    if (left.hi - left.lo > right.hi - right.lo) {
      push(left);
      push(right);
    } else {
      push(right);
      push(left);
    }
    if (top == kStack && overflow) overflow(arg);
  }
  for (int k = 1; k < n; ++k)
    for (int m = k; m > 0 && cmp(v[m - 1], v[m]) > 0; --m) std::swap(v[m - 1], v[m]);
}

}  // namespace dv
