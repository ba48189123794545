// Whole pictures: each assembly kernel draws exactly the picture of its portable form, and
// the reference pictures themselves are pinned by their hashes, so that a change to the
// sweep, the portable forms or the models cannot pass unnoticed. The 3DNow! assembly is
// checked against the models' hashes.
#include <gtest/gtest.h>

#include <cstdio>

#include "reference_pictures.h"
#include "surface.h"

namespace {

int CountDifferentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
    return n;
}

TEST(ReferencePictures, HashesArePinned) {
    const struct {
        const char* name;
        std::vector<unsigned char> picture;
        uint64_t hash;
    } pictures[] = {
        {"x87a-detail", DrawPicture<KernelX87APortable>(kRegionDetail), kHashX87ADetail},
        {"x87a-whole", DrawPicture<KernelX87APortable>(kRegionWhole), kHashX87AWhole},
        {"x87b-detail", DrawPicture<KernelX87BPortable>(kRegionDetail), kHashX87BDetail},
        {"x87b-whole", DrawPicture<KernelX87BPortable>(kRegionWhole), kHashX87BWhole},
        {"3dnow-scalar-detail", DrawPicture<Kernel3DNowScalarModel>(kRegionDetail), kHash3DNowScalarDetail},
        {"3dnow-scalar-whole", DrawPicture<Kernel3DNowScalarModel>(kRegionWhole), kHash3DNowScalarWhole},
        {"3dnow-packed-detail", DrawPicture<Kernel3DNowPackedModel>(kRegionDetail), kHash3DNowPackedDetail},
        {"3dnow-packed-whole", DrawPicture<Kernel3DNowPackedModel>(kRegionWhole), kHash3DNowPackedWhole},
    };
    for (const auto& p : pictures) {
        EXPECT_EQ(PictureHash(p.picture), p.hash)
            << p.name << ": 0x" << std::hex << PictureHash(p.picture);
    }
    // Kernels of one precision differ at a few pixels next to the set's boundary.
    const std::pair<int, int> same_precision[] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
    for (const auto& [a, b] : same_precision) {
        const int n = CountDifferentPixels(pictures[a].picture, pictures[b].picture);
        std::printf("%s vs %s: %d pixels differ\n", pictures[a].name, pictures[b].name, n);
        EXPECT_GT(n, 0) << pictures[a].name << " vs " << pictures[b].name;
        EXPECT_LT(n, 640 * 480 / 50) << pictures[a].name << " vs " << pictures[b].name;
    }
}

#if !defined(BENCH_PORTABLE_KERNELS)
TEST(AssemblyPictures, EqualThePortablePictures) {
    EXPECT_EQ(PictureHash(DrawPicture<KernelX87A>(kRegionDetail)), kHashX87ADetail);
    EXPECT_EQ(PictureHash(DrawPicture<KernelX87A>(kRegionWhole)), kHashX87AWhole);
    EXPECT_EQ(PictureHash(DrawPicture<KernelX87B>(kRegionDetail)), kHashX87BDetail);
    EXPECT_EQ(PictureHash(DrawPicture<KernelX87B>(kRegionWhole)), kHashX87BWhole);
}
#endif

}  // namespace
