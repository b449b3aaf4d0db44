#include "d2canvas/d2d/object.h"

namespace {
std::atomic<long> g_live{0};
}

D2DObject::D2DObject() { g_live.fetch_add(1, std::memory_order_relaxed); }

D2DObject::~D2DObject() { g_live.fetch_sub(1, std::memory_order_relaxed); }

std::uint32_t D2DObject::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t D2DObject::Release() {
  const std::uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

long D2DObject::LiveObjects() { return g_live.load(std::memory_order_relaxed); }
