#include "platform/qt/large_image.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>

#include <cstdint>
#endif

namespace platform {

#ifdef __linux__
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

struct Mapping {
    void* base;
    size_t length;
};

void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

}  // namespace
#endif

QImage large_image(QSize size, QImage::Format format) {
#ifdef __linux__
    const int depth = QImage(1, 1, format).depth();
    const qsizetype perLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    const size_t bytes = size_t(perLine) * size_t(qMax(0, size.height()));
    if (size.isEmpty() || bytes < kHugePage) return QImage(size, format);
    // Mapped apart from the allocator's heap (given back whole when the image
    // goes), one huge page more than needed so that the pixels can start on a
    // huge page's boundary.
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return QImage(size, format);
    auto* pixels = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    madvise(pixels, length - kHugePage, MADV_HUGEPAGE);  // a hint: without it, ordinary pages
    return QImage(pixels, size.width(), size.height(), perLine, format, unmap, new Mapping{base, length});
#else
    return QImage(size, format);
#endif
}

void keep_large_blocks() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

}  // namespace platform
