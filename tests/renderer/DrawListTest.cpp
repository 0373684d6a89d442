// Batching in steady state allocates nothing: a frame that submits what the one before did reuses
// every vector. Counted through this test program's own operator new.
#include <atomic>
#include <cstdlib>
#include <new>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/renderer/FrameData.h"

using namespace OrbEngine;

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
} // namespace

void* operator new(std::size_t bytes) {
    if (counting)
        ++allocations;
    void* memory = std::malloc(bytes ? bytes : 1);
    if (!memory)
        std::abort();
    return memory;
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

glm::mat4 at(float x) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f));
}

// A frame's submissions: 300 instances over five keys, interleaved, into two lists.
void submitFrame(DrawList& first, DrawList& second) {
    for (int i = 0; i < 300; ++i) {
        const DrawKey key{static_cast<uint32_t>(7 - i % 5), 0, static_cast<uint32_t>(i % 3), 0};
        (i % 4 ? first : second).add(key, DrawCommand{}, at(static_cast<float>(i)));
    }
}

} // namespace

TEST(DrawList, BatchesInKeyOrderWithTheirInstancesInOrderAndNoAllocationOnceWarm) {
    DrawList first, second;
    std::vector<glm::mat4> store;
    for (int frame = 0; frame < 3; ++frame) {
        counting = frame != 1;
        allocations = 0;
        submitFrame(first, second);
        first.prepare(store, 4);
        second.prepare(store, 4);
        counting = false;
        if (frame == 0) {
            EXPECT_GT(allocations, 0) << "the first frame grows the vectors (and the count sees it)";
        } else if (frame == 2) {
            EXPECT_EQ(allocations, 0) << "a warm frame allocated";
        }

        uint32_t instances = 0;
        for (const DrawList* list : {&first, &second}) {
            for (std::size_t b = 0; b < list->batches.size(); ++b) {
                const DrawList::Batch& batch = list->batches[b];
                if (b > 0) {
                    EXPECT_LT(list->batches[b - 1].key, batch.key);
                }
                EXPECT_EQ(batch.first % 4, 0u) << "aligned";
                // Submission order within the batch: the x of the translations grows.
                for (uint32_t i = 1; i < batch.command.instanceCount; ++i) {
                    EXPECT_LT(store[batch.first + i - 1][3].x, store[batch.first + i][3].x);
                }
                instances += batch.command.instanceCount;
            }
        }
        EXPECT_EQ(instances, 300u);
        store.clear();
        first.clear();
        second.clear();
    }
}
