#pragma once
// Reference counting of every object of the drawing layer. An object is born with one
// reference owned by whoever created it; AddRef and Release move the count atomically
// and the last Release destroys it. The process-wide count of live objects lets tests
// prove that everything made was released exactly once.
#include <atomic>
#include <cstdint>

#include "d2canvas/d2canvas_export.h"

class D2CANVAS_API D2DObject {
 public:
  D2DObject(const D2DObject&) = delete;
  D2DObject& operator=(const D2DObject&) = delete;

  std::uint32_t AddRef();
  std::uint32_t Release();  // the count left; 0 means the object is gone

  // Objects of the layer alive in this process.
  static long LiveObjects();

 protected:
  D2DObject();
  virtual ~D2DObject();

 private:
  std::atomic<std::uint32_t> refs_{1};
};

// Releases *object if set and nulls it.
template <typename T>
void SafeRelease(T** object) {
  if (*object) {
    (*object)->Release();
    *object = nullptr;
  }
}
